#pragma once

#include <signal.h>

namespace norvalis {

// SIGINT and SIGTERM as bytes on a pipe (the self-pipe): their handler only notes the signal
// and writes its number, so a program hears them where it waits for everything else (poll,
// an event loop). One at a time; the previous handlers come back when it goes.
class SignalPipe {
public:
    // Whether a call the signal interrupts goes on (SA_RESTART) or fails with EINTR.
    enum class Interrupted { Restart, Fail };

    // Holds SIGINT and SIGTERM back until a SignalPipe exists, so a signal that arrives during
    // start-up is heard when it does. Call first thing in main.
    static void holdUntilInstalled();

    explicit SignalPipe(Interrupted interrupted);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // False when the pipe could not be made; the signals then keep their previous handlers.
    bool installed() const { return ends_[0] >= 0; }
    // The errno of making the pipe, when it could not be made.
    int error() const { return error_; }
    // Readable once a signal came; -1 when not installed.
    int fd() const { return ends_[0]; }
    // Whether a signal came since the pipe was made.
    bool requested() const;
    // The number of the next signal in the pipe, 0 when none is waiting.
    int next() const;

private:
    int ends_[2] = {-1, -1};
    int error_ = 0;
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

} // namespace norvalis
