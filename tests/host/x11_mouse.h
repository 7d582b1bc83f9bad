// X11 only: mouse input for a window, as the tests of both editors send it.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>

// Mouse input for a window, sent from a connection of the test's own as the
// X server delivers it. The presses lie a second apart, so that none is the
// second press of a double click.
class X11Mouse {
public:
    explicit X11Mouse(std::uintptr_t window) : display_(XOpenDisplay(nullptr)), window_(window) {}
    ~X11Mouse() {
        if (display_) XCloseDisplay(display_);
    }
    X11Mouse(const X11Mouse&) = delete;
    X11Mouse& operator=(const X11Mouse&) = delete;

    void press(int x, int y) { sendButton(ButtonPress, x, y); }
    void release(int x, int y) { sendButton(ButtonRelease, x, y); }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    // A move with the left button held.
    void drag(int x, int y) {
        XEvent event = {};
        XMotionEvent& motion = event.xmotion;
        motion.type = MotionNotify;
        motion.window = window_;
        motion.time = time_;
        motion.x = x;
        motion.y = y;
        motion.state = Button1Mask;
        motion.same_screen = True;
        send(event, PointerMotionMask);
    }

private:
    void sendButton(int type, int x, int y) {
        if (type == ButtonPress) time_ += 1000;
        XEvent event = {};
        XButtonEvent& button = event.xbutton;
        button.type = type;
        button.window = window_;
        button.time = time_;
        button.x = x;
        button.y = y;
        button.button = Button1;
        button.state = type == ButtonRelease ? Button1Mask : 0;  // the state before the event
        button.same_screen = True;
        send(event, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }
    void send(XEvent& event, long mask) {
        ASSERT_NE(display_, nullptr);
        XSendEvent(display_, window_, False, mask, &event);
        XSync(display_, False);
    }

    Display* display_;
    Window window_;
    Time time_ = 0;
};
