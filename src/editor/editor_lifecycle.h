// The editor window's life inside a host's window, shared by every format's
// editor object: build the window in a parent window, show and hide it, free
// it, serve the host's idle calls, and hand parameter values to it from any
// thread.
//
// Threads: open, hide, close, idle and destruction run on the host's
// user-interface thread, where the window lives. update() runs on any thread,
// the audio thread included: it takes no lock and never touches a window that
// close() or destruction is freeing (see fUpdatesRunning).
//
// Re-entry: the window's handlers call the host (a slider drag sends the
// value to the host), and a host may close or reopen the editor inside that
// call. A window whose handler is running is therefore not freed at once but
// retired: hidden, cut off from its instance, and freed after the handler
// returned, at the latest by the next call of open, close or idle.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "editor/instance_view.h"
#include "gui/native_window.h"

class TPluginEditorWindow;

class EditorLifecycle {
public:
    EditorLifecycle();
    // Frees the window, if there is one.
    ~EditorLifecycle();
    EditorLifecycle(const EditorLifecycle&) = delete;
    EditorLifecycle& operator=(const EditorLifecycle&) = delete;

    // The window's size, also before it exists: 339 by 220.
    static int width();
    static int height();

    // Shows the window in `parent` with the instance's current values. A
    // window already there is shown again where it is; any other open (the
    // first, a host that moves its editor to another window, a parent that
    // is gone) builds a new window there, showing `instance`, and retires
    // the one it replaces. Answers false and changes nothing when no window
    // can be made there (no parent, a parent that is gone, no display).
    bool open(void* parent, InstanceView& instance);
    // Hides the window and keeps it.
    void hide();
    // Retires the window: from now on it sends nothing and shows nothing.
    void close();
    // True while there is a window (open, or hidden by hide()).
    bool hasWindow() const { return fWindow.load() != nullptr; }
    // The window system's handle of the window; null while there is none.
    void* nativeHandle() const { return fNativeWindow ? fNativeWindow->handle() : nullptr; }

    // The host's idle call: the native window's events and timer (on X11),
    // then the retired windows whose handlers have returned are freed.
    void idle();
    // Copies the instance's values into the window; any thread.
    void update();
    // Copies the instance's values into the window and places its controls
    // for them now rather than at the window's next timer tick; the window
    // paints them at its next idle. UI thread only.
    void refresh();

private:
    // A window no longer shown, with the native window that showed it; freed
    // once that native window delivers nothing more to it. Members are
    // destroyed bottom up: the native window before the surface it shows.
    struct RetiredWindow {
        std::unique_ptr<TPluginEditorWindow> window;
        std::unique_ptr<gui::NativeWindow> native;
    };

    // Builds a window inside parent and makes it the current one, retiring
    // the window it replaces; false, changing nothing, when it cannot.
    bool createWindow(void* parent, InstanceView& instance);
    // Unpublishes the current window, waits until no update() is still
    // copying into it, cuts it off from the instance and hides it; then
    // frees it, or keeps it in fRetired while a handler of it runs.
    void retireWindow();
    // Frees the retired windows whose handlers have all returned.
    void freeRetired();

    // The window; published for update() on other threads, so it is atomic.
    std::atomic<TPluginEditorWindow*> fWindow{nullptr};
    // The native child window that shows fWindow; UI thread only.
    std::unique_ptr<gui::NativeWindow> fNativeWindow;
    // The host window the current window was created in.
    void* fParentWindow = nullptr;
    // Windows closed or replaced while one of their handlers ran; UI thread.
    // Its capacity always has room for the current window, so close() never
    // allocates.
    std::vector<RetiredWindow> fRetired;
    // Number of update() calls that may be looking at fWindow right now.
    std::atomic<int> fUpdatesRunning{0};
};
