#include "editor/editor_lifecycle.h"

#include <algorithm>
#include <new>
#include <thread>

#include "editor/plugin_editor_form.h"
#include "editor/plugin_editor_window.h"

EditorLifecycle::EditorLifecycle() = default;

EditorLifecycle::~EditorLifecycle() {
    if (fWindow.load()) retireWindow();
    // A window whose handler is still running (the host closed the whole
    // instance from inside it) goes when that handler has returned.
    for (RetiredWindow& retired : fRetired) {
        auto* orphan = new (std::nothrow) RetiredWindow;
        if (!orphan) {  // out of memory: better lost than freed under its handler
            static_cast<void>(retired.window.release());
            static_cast<void>(retired.native.release());
            continue;
        }
        *orphan = std::move(retired);
        orphan->native->freeAfterDelivery([orphan] { delete orphan; });
    }
}

int EditorLifecycle::width() { return kPluginEditorWidth; }
int EditorLifecycle::height() { return kPluginEditorHeight; }

bool EditorLifecycle::open(void* parent, InstanceView& instance) {
    freeRetired();
    const bool inPlace = fWindow.load() && parent == fParentWindow && fNativeWindow->exists();
    if (!inPlace && !createWindow(parent, instance)) return false;
    // A window shown again also shows the current values at once, not only
    // after the first timer tick.
    fNativeWindow->show();
    refresh();
    fNativeWindow->repaint();
    return true;
}

bool EditorLifecycle::createWindow(void* parent, InstanceView& instance) {
    std::unique_ptr<TPluginEditorWindow> window;
    std::unique_ptr<gui::NativeWindow> native;
    try {
        window = std::make_unique<TPluginEditorWindow>();
        native = gui::NativeWindow::create(parent, *window);
        // Room to retire this window and the one it replaces.
        fRetired.reserve(fRetired.size() + 2);
    } catch (...) {  // out of memory: no editor, and nothing may leave through a plug-in's C interface
        return false;
    }
    if (!native) return false;
    if (fWindow.load()) retireWindow();
    window->attach(instance);
    fNativeWindow = std::move(native);
    fParentWindow = parent;
    fWindow.store(window.release());
    return true;
}

void EditorLifecycle::hide() {
    freeRetired();
    if (fWindow.load()) fNativeWindow->hide();
}

void EditorLifecycle::close() {
    freeRetired();
    if (fWindow.load()) retireWindow();
}

void EditorLifecycle::idle() {
    if (fNativeWindow) fNativeWindow->idle();
    // A handler run by that idle call may have closed the window.
    freeRetired();
}

// Announce, then look: retireWindow() unpublishes the window before it reads
// the counter (both sequentially consistent), so either this call sees no
// window, or retireWindow() sees this call and waits for it.
void EditorLifecycle::update() {
    fUpdatesRunning.fetch_add(1);
    if (TPluginEditorWindow* window = fWindow.load()) window->takeValues();
    fUpdatesRunning.fetch_sub(1);
}

void EditorLifecycle::refresh() {
    TPluginEditorWindow* window = fWindow.load();
    if (!window) return;
    window->takeValues();
    window->UpdaterTimer();
}

void EditorLifecycle::retireWindow() {
    std::unique_ptr<TPluginEditorWindow> window(fWindow.exchange(nullptr));
    // An update() that saw the window is copying the values; it is short.
    while (fUpdatesRunning.load() != 0) std::this_thread::yield();
    window->detach();
    fNativeWindow->hide();
    fParentWindow = nullptr;
    fRetired.push_back({std::move(window), std::move(fNativeWindow)});
    freeRetired();
}

void EditorLifecycle::freeRetired() {
    fRetired.erase(std::remove_if(fRetired.begin(), fRetired.end(),
                                  [](const RetiredWindow& retired) { return !retired.native->delivering(); }),
                   fRetired.end());
}
