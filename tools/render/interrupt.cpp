/*
 * A terminating signal only sets a flag, which stopIfInterrupted turns into an exception; with
 * sa_flags zero, a blocked system call fails with EINTR instead of resuming.
 */
#include "interrupt.h"

#include <csignal>
#include <stdexcept>

#include <signal.h>

namespace render {

namespace {
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) { gInterrupted = 1; }
}  // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(signal, &action, nullptr);
}

void stopIfInterrupted() {
    if (gInterrupted) throw std::runtime_error("interrupted");
}

}  // namespace render
