// Catches the X errors of one display connection for the length of a scope.
// Xlib's default handlers end the process, and its error handlers are
// process-wide: a plug-in must neither die from an error on its own
// connection (a host window that no longer exists, a bogus window id, an X
// server that went away) nor take error handling away from the host. So the
// trap installs its handlers only around the plug-in's own calls,
// synchronises with the server before it leaves so that every error of those
// calls has arrived, and then puts the host's handlers back. Errors on other
// connections go to the host's handlers.
//
// A broken connection (the server ended, a remote display dropped) also
// passes through the connection's exit handler, which by default ends the
// process; watchConnection() gives the plug-in's display one that returns
// (libX11 1.7 and newer). From then on Xlib answers every call on that
// display at once, and the window that uses it stays inert.
#pragma once

#include <X11/Xlib.h>

#include <mutex>

namespace gui::x11 {

// Sets `display`'s exit handler to one that sets *lost and returns, so that
// a broken connection cannot end the host. False with a libX11 too old to
// offer one (before 1.7), where a broken connection still ends the process.
bool watchConnection(Display* display, bool* lost);

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer every request sent so far; true when any
    // of them failed since the trap was set, or the connection broke.
    bool failed();
    // Closes the display (XCloseDisplay) inside the trap, as the last thing
    // done with it.
    void closeDisplay();

private:
    std::unique_lock<std::mutex> lock_;
    Display* display_;
    XErrorHandler previous_;
    XIOErrorHandler previousIo_;
};

}  // namespace gui::x11
