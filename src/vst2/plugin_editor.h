// APluginEditor, the plug-in's VST 2 editor object: the host asks it for the
// editor's size, opens the editor window inside its own window, idles it and
// closes it. Opens and closes are counted: the close that matches the first
// open frees the window, an earlier one hides it. The window itself, its
// hand-over of values and its safe freeing while one of its handlers calls
// the host are EditorLifecycle's (editor/editor_lifecycle.h).
//
// Threads: getRect, open, close, idle and destruction run on the host's
// user-interface thread, where the window lives; update() on any thread.
#pragma once

#include "editor/editor_lifecycle.h"
#include "vst/audioeffect.h"

class APlugin;

class APluginEditor : public AEffEditor {
public:
    // The instance constructs its editor with itself.
    explicit APluginEditor(APlugin* plugin);
    // Frees the window if one is open.
    ~APluginEditor() override;

    // Reports the window's client size (339 by 220) at the origin; answers true.
    bool getRect(ERect** rect) override;
    // Opens the window inside parentWindow (EditorLifecycle::open); answers
    // false and changes nothing when no window can be made there.
    bool open(void* parentWindow) override;
    // Hides the window; the close that matches the first open frees it.
    void close() override;
    // Serves a posted update, then the window's share of the idle call (on
    // X11 its events and timer).
    void idle() override;
    // Copies the instance's values into the open window; any thread.
    void update() override;

protected:
    // ---- Fields, in order -------------------------------------------------
    ERect fRect{};
    VstInt32 fOpenCount = 0;
    EditorLifecycle fWindow;

private:
    APlugin& plugin() const;
};
