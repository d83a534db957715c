#pragma once

#include "platform/SignalPipe.h"

#include <poll.h>
#include <time.h>

#include <vector>

namespace norvalis::cli {

// SIGINT and SIGTERM as a request to stop, readable on a descriptor, so a command waits on its
// own descriptors and the stop request at once. A call the signal interrupts fails with EINTR,
// so a blocked read or write returns. One at a time; the previous handlers come back when it
// goes.
class StopSignals {
public:
    StopSignals() = default;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a stop was requested; -1 when the pipe could not be made.
    int fd() const { return pipe_.fd(); }
    bool requested() const { return pipe_.requested(); }

    // Waits until one of `fds` reports an event (their revents are filled in), `timeout`
    // passes (nullptr: no timeout) or a stop is requested; false on a stop request.
    bool wait(std::vector<pollfd>& fds, const timespec* timeout = nullptr) const;
    // Waits until the monotonic clock reaches `deadline`; false on a stop request.
    bool sleepUntil(const timespec& deadline) const;

private:
    SignalPipe pipe_{SignalPipe::Interrupted::Fail};
};

} // namespace norvalis::cli
