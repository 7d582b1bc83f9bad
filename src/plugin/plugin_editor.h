// APluginEditor, the plug-in's editor object: the host asks it for the
// editor's size, opens the editor window inside its own window, idles it and
// closes it. Between an open and the matching close it owns one
// TPluginEditorWindow, shown by a native child window of the host's window,
// and keeps the window's copies of the parameter values current.
//
// Threads: getRect, open, close, idle and destruction run on the host's
// user-interface thread, where the window lives. update() runs on any thread,
// the audio thread included: it takes no lock and never touches a window that
// close() or destruction is freeing (see fUpdatesRunning).
//
// Re-entry: the window's handlers call the host (a slider drag sends
// audioMasterAutomate), and a host may close or reopen the editor inside
// that call. A window whose handler is running is therefore not freed at
// once but retired: hidden, cut off from the instance, and freed after the
// handler returned, at the latest by the host's next editor request.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "gui/native_window.h"
#include "vst/audioeffect.h"

class APlugin;
class TPluginEditorWindow;

class APluginEditor : public AEffEditor {
public:
    // The instance constructs its editor with itself.
    explicit APluginEditor(APlugin* plugin);
    // Frees the window if one is open.
    ~APluginEditor() override;

    // Reports the window's client size (339 by 220) at the origin; answers true.
    bool getRect(ERect** rect) override;
    // Opens the window inside parentWindow, or shows it again when it is
    // there already. A window in another parent (or one gone with its parent)
    // is replaced by a new one in parentWindow. Answers false and changes
    // nothing when no window can be created there.
    bool open(void* parentWindow) override;
    // Hides the window; the close that matches the first open frees it.
    void close() override;
    // Serves a posted update, then the native window's share of the idle
    // call (on X11 its events and timer).
    void idle() override;
    // Copies the instance's values into the open window; any thread.
    void update() override;

protected:
    // ---- Fields, in order -------------------------------------------------
    ERect fRect{};
    VstInt32 fOpenCount = 0;
    // The window; published for update() on other threads, so it is atomic.
    std::atomic<TPluginEditorWindow*> fWindow{nullptr};

private:
    // A window no longer shown, with the native window that showed it; freed
    // once that native window delivers nothing more to it. Members are
    // destroyed bottom up: the native window before the surface it shows.
    struct RetiredWindow {
        std::unique_ptr<TPluginEditorWindow> window;
        std::unique_ptr<gui::NativeWindow> native;
    };

    APlugin& plugin() const;
    // Builds a window inside parent and makes it the current one, retiring
    // the window it replaces; false, changing nothing, when it cannot.
    bool createWindow(void* parent);
    // Unpublishes the current window, waits until no update() is still
    // copying into it, cuts it off from the instance and hides it; then
    // frees it, or keeps it in fRetired while a handler of it runs.
    void retireWindow();
    // Frees the retired windows whose handlers have all returned.
    void freeRetired();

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
