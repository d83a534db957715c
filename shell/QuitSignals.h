#pragma once

#include "platform/SignalNotifier.h"

namespace norvalis {

// SIGINT and SIGTERM end the event loop as the Quit command does, so the program leaves through
// its ordinary end (no work is lost: every capture is stored when it is taken).
class QuitSignals {
public:
    // Holds SIGINT and SIGTERM back until a QuitSignals exists, so a signal that arrives during
    // start-up still ends the program through the loop. Call first thing in main.
    static void holdUntilInstalled() { SignalPipe::holdUntilInstalled(); }

    QuitSignals();

    // False (with a log line) when the pipe could not be set up.
    bool installed() const { return signals_.installed(); }

private:
    SignalNotifier signals_;
};

} // namespace norvalis
