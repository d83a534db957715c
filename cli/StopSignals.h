#pragma once

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <vector>

namespace norvalis::cli {

// SIGINT and SIGTERM as a request to stop, readable on a descriptor (a pipe the handler writes
// to), so a command waits on its own descriptors and the stop request at once. One at a time;
// the previous handlers come back when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a stop was requested; -1 when the pipe could not be made.
    int fd() const { return pipe_[0]; }
    bool requested() const;

    // Waits until one of `fds` reports an event (their revents are filled in), `timeout`
    // passes (nullptr: no timeout) or a stop is requested; false on a stop request.
    bool wait(std::vector<pollfd>& fds, const timespec* timeout = nullptr) const;
    // Waits until the monotonic clock reaches `deadline`; false on a stop request.
    bool sleepUntil(const timespec& deadline) const;

private:
    static void onSignal(int);

    int pipe_[2] = {-1, -1};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

} // namespace norvalis::cli
