// The editor object: the window's lifecycle (open, close, destruction), its
// size, and the hand-over of parameter values from any thread to the window.

#include "plugin/plugin_editor.h"

#include <algorithm>
#include <thread>

#include "editor/plugin_editor_window.h"
#include "plugin/plugin.h"

namespace {
constexpr VstInt16 kDefaultWidth = 339;
constexpr VstInt16 kDefaultHeight = 220;
}  // namespace

APluginEditor::APluginEditor(APlugin* plugin) : AEffEditor(plugin) {}

APluginEditor::~APluginEditor() {
    if (fWindow.load()) {
        plugin().setEditorClosed(true);
        retireWindow();
    }
    fRetired.clear();
}

APlugin& APluginEditor::plugin() const {
    // The instance always constructs its editor with itself (the constructor
    // takes an APlugin), so the base's reference is one.
    return *static_cast<APlugin*>(effect);
}

bool APluginEditor::getRect(ERect** rect) {
    fRect.top = 0;
    fRect.left = 0;
    if (const TPluginEditorWindow* window = fWindow.load()) {
        fRect.bottom = static_cast<VstInt16>(window->clientHeight());
        fRect.right = static_cast<VstInt16>(window->clientWidth());
    } else {
        fRect.bottom = kDefaultHeight;
        fRect.right = kDefaultWidth;
    }
    *rect = &fRect;
    return true;
}

bool APluginEditor::open(void* parentWindow) {
    freeRetired();
    // A window is shown again where it is. Any other open builds a new one in
    // the window given: the first open, a host that moves its editor to
    // another window, a host that destroyed the window the editor was in.
    // When no window can be made there (no parent, a parent that is gone, no
    // display) the host hears so: claiming an editor that is not there would
    // leave the host waiting on a blank area.
    const bool inPlace = fWindow.load() && parentWindow == fParentWindow && fNativeWindow->exists();
    if (!inPlace && !createWindow(parentWindow)) return false;
    ++fOpenCount;
    plugin().setEditorClosed(false);

    // A window shown again also shows the current values at once, not only
    // after the first timer tick.
    fNativeWindow->show();
    fWindow.load()->UpdaterTimer();
    fNativeWindow->repaint();
    return true;
}

bool APluginEditor::createWindow(void* parent) {
    std::unique_ptr<TPluginEditorWindow> window;
    std::unique_ptr<gui::NativeWindow> native;
    try {
        window = std::make_unique<TPluginEditorWindow>();
        native = gui::NativeWindow::create(parent, *window);
        // Room to retire this window and the one it replaces.
        fRetired.reserve(fRetired.size() + 2);
    } catch (...) {  // out of memory: no editor, and nothing may leave through the C interface
        return false;
    }
    if (!native) return false;
    if (fWindow.load()) retireWindow();
    window->attach(plugin());
    fNativeWindow = std::move(native);
    fParentWindow = parent;
    fWindow.store(window.release());
    return true;
}

void APluginEditor::close() {
    freeRetired();
    if (fWindow.load()) fNativeWindow->hide();
    fOpenCount = fOpenCount > 1 ? fOpenCount - 1 : 0;
    if (fOpenCount == 0) {
        plugin().setEditorClosed(true);
        if (fWindow.load()) retireWindow();
    }
}

void APluginEditor::idle() {
    AEffEditor::idle();
    if (fNativeWindow) fNativeWindow->idle();
    // A handler run by that idle call may have closed the window.
    freeRetired();
}

// Announce, then look: retireWindow() unpublishes the window before it reads
// the counter (both sequentially consistent), so either this call sees no
// window, or retireWindow() sees this call and waits for it.
void APluginEditor::update() {
    if (plugin().editorClosed()) return;
    fUpdatesRunning.fetch_add(1);
    if (TPluginEditorWindow* window = fWindow.load()) window->takeValues();
    fUpdatesRunning.fetch_sub(1);
}

void APluginEditor::retireWindow() {
    std::unique_ptr<TPluginEditorWindow> window(fWindow.exchange(nullptr));
    // An update() that saw the window is copying the values; it is short.
    while (fUpdatesRunning.load() != 0) std::this_thread::yield();
    window->detach();
    fNativeWindow->hide();
    fParentWindow = nullptr;
    fRetired.push_back({std::move(window), std::move(fNativeWindow)});
    freeRetired();
}

void APluginEditor::freeRetired() {
    fRetired.erase(std::remove_if(fRetired.begin(), fRetired.end(),
                                  [](const RetiredWindow& retired) { return !retired.native->delivering(); }),
                   fRetired.end());
}
