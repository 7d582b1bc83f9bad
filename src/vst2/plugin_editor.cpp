// The VST 2 editor object: the host's editor requests, counted, on top of the
// window's shared lifecycle.

#include "vst2/plugin_editor.h"

#include "vst2/plugin.h"

APluginEditor::APluginEditor(APlugin* plugin) : AEffEditor(plugin) {}

APluginEditor::~APluginEditor() {
    if (fWindow.hasWindow()) plugin().setEditorClosed(true);
}

APlugin& APluginEditor::plugin() const {
    // The instance always constructs its editor with itself (the constructor
    // takes an APlugin), so the base's reference is one.
    return *static_cast<APlugin*>(effect);
}

bool APluginEditor::getRect(ERect** rect) {
    fRect.top = 0;
    fRect.left = 0;
    fRect.bottom = static_cast<VstInt16>(EditorLifecycle::height());
    fRect.right = static_cast<VstInt16>(EditorLifecycle::width());
    *rect = &fRect;
    return true;
}

bool APluginEditor::open(void* parentWindow) {
    if (!fWindow.open(parentWindow, plugin())) return false;
    ++fOpenCount;
    plugin().setEditorClosed(false);
    // Changes made while the window opened were not passed on to it.
    fWindow.update();
    return true;
}

void APluginEditor::close() {
    fWindow.hide();
    fOpenCount = fOpenCount > 1 ? fOpenCount - 1 : 0;
    if (fOpenCount == 0) {
        plugin().setEditorClosed(true);
        fWindow.close();
    }
}

void APluginEditor::idle() {
    AEffEditor::idle();
    fWindow.idle();
}

void APluginEditor::update() {
    if (plugin().editorClosed()) return;
    fWindow.update();
}
