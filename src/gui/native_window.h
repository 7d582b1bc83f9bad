// A native child window inside a host's window that shows a gui::Surface.
// The platform layers (x11/, win32/) implement it; they only translate: they
// blit the surface's pixels, deliver mouse input, set the cursor and run the
// surface's timer. The editor object owns one while its window is open.
#pragma once

#include <functional>
#include <memory>

#include "gui/surface.h"

namespace gui {

class NativeWindow {
public:
    // Creates a hidden child window of `parent` (an HWND on Windows, an X11
    // Window id on Linux) at (0, 0), sized to the surface. Answers null when
    // the window cannot be created: no parent, a parent that does not exist
    // (any more), no display. The surface must outlive the window.
    static std::unique_ptr<NativeWindow> create(void* parent, Surface& surface);

    virtual ~NativeWindow() = default;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Paints now what changed on the surface outside the window's own events
    // (for instance after the editor moved the surface's controls itself).
    virtual void repaint() = 0;
    // The host's idle call, on the window's thread. On X11 the window handles
    // its events and its timer here; Windows delivers both by itself.
    virtual void idle() {}
    // Asks the window system whether the window still exists: it goes with
    // its parent when the host destroys that.
    virtual bool exists() = 0;
    // The window system's own handle of the window (an HWND, an X11 Window
    // id), for a host that asks for it.
    virtual void* handle() const = 0;

    // True while the window is handing an event or a timer tick to the
    // surface. The surface's handlers may call out (to a host) and come back
    // asking to free this window; its owner must wait until this is false,
    // since the window's code and the surface's are still on the stack.
    bool delivering() const { return deliveries_ > 0; }
    // For an owner that goes while a delivery to this window is under way (a
    // host that closes the whole plug-in from a handler's call): `free`
    // frees this window and its surface when that delivery ends, as the last
    // thing it does. Called only while delivering().
    void freeAfterDelivery(std::function<void()> free) { free_ = std::move(free); }

protected:
    NativeWindow() = default;

    // Marks one delivery for its scope; deliveries may nest.
    class Delivery {
    public:
        explicit Delivery(NativeWindow& window) : window_(window) { ++window_.deliveries_; }
        ~Delivery() {
            if (--window_.deliveries_ > 0 || !window_.free_) return;
            // Frees the window itself: nothing of it is touched after this.
            const std::function<void()> free = std::move(window_.free_);
            free();
        }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        NativeWindow& window_;
    };

private:
    int deliveries_ = 0;
    std::function<void()> free_;
};

}  // namespace gui
