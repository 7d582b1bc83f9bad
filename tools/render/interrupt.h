// A terminating signal during a render stops it cleanly: the work loops
// notice between blocks and unwind, so no half-written output file is left
// behind. Caught: SIGINT (Ctrl-C), SIGTERM, SIGHUP (the terminal closed),
// SIGQUIT and SIGPIPE (a reader of the output went away).
#pragma once

namespace render {

// Installs the handler for every signal above.
void catchInterrupts();
// Throws std::runtime_error("interrupted") once a signal arrived.
void stopIfInterrupted();

}  // namespace render
