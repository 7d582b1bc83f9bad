#include "gui/x11/error_trap.h"

// libX11 1.7 and newer: a connection's own exit handler. Referenced weakly,
// so that the library still loads with an older libX11 (where it is null).
#pragma weak XSetIOErrorExitHandler

namespace gui::x11 {

namespace {

// One trap at a time in the process (the handlers are process-wide); the
// mutex also orders editors of several instances idled from several threads.
std::mutex gTrapMutex;
Display* gTrappedDisplay = nullptr;
XErrorHandler gHostHandler = nullptr;
XIOErrorHandler gHostIoHandler = nullptr;
bool gErrorSeen = false;

int onXError(Display* display, XErrorEvent* event) {
    if (display == gTrappedDisplay) {
        gErrorSeen = true;
        return 0;
    }
    return gHostHandler ? gHostHandler(display, event) : 0;
}

// A broken connection: ours is left to its exit handler, which returns
// (watchConnection); another one is the host's.
int onIoError(Display* display) {
    if (display == gTrappedDisplay) {
        gErrorSeen = true;
        return 0;
    }
    return gHostIoHandler ? gHostIoHandler(display) : 0;
}

void onConnectionLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

}  // namespace

bool watchConnection(Display* display, bool* lost) {
    if (!XSetIOErrorExitHandler) return false;
    XSetIOErrorExitHandler(display, onConnectionLost, lost);
    return true;
}

ErrorTrap::ErrorTrap(Display* display) : lock_(gTrapMutex), display_(display) {
    // Every request on this connection is sent inside a trap and each trap
    // synchronises before it ends, so no earlier error can still arrive.
    gTrappedDisplay = display_;
    gErrorSeen = false;
    previous_ = XSetErrorHandler(onXError);
    gHostHandler = previous_;
    previousIo_ = XSetIOErrorHandler(onIoError);
    gHostIoHandler = previousIo_;
}

ErrorTrap::~ErrorTrap() {
    if (display_) XSync(display_, False);
    XSetIOErrorHandler(previousIo_);
    XSetErrorHandler(previous_);
    gTrappedDisplay = nullptr;
    gHostHandler = nullptr;
    gHostIoHandler = nullptr;
}

void ErrorTrap::closeDisplay() {
    XCloseDisplay(display_);
    display_ = nullptr;
}

bool ErrorTrap::failed() {
    XSync(display_, False);
    return gErrorSeen;
}

}  // namespace gui::x11
