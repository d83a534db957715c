/*
 * Writes each frame to standard output in full, carrying on after partial writes and waiting when
 * there is no room. deliver returns false both for a requested stop and for a failed write, and
 * exitCode afterwards tells them apart through failed_.
 */
#include "cli/StandardOutput.h"

#include "cli/CliCommand.h"
#include "cli/StopSignals.h"
#include "platform/Log.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace norvalis::cli {

bool StandardOutput::deliver(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t sent = ::write(STDOUT_FILENO, bytes + done, count - done);
        if (sent >= 0) {
            // A write may take only part of the bytes; the rest follows on the next turn, so a
            // frame is cut short only by a stop or an error.
            done += static_cast<std::size_t>(sent);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking standard output: wait for room.
            std::vector<pollfd> room = {{STDOUT_FILENO, POLLOUT, 0}};
            if (!stop_.wait(room))
                return false;
        } else if (errno != EINTR) {
            // fail reads errno, so nothing that could change it may come between the write and
            // this call.
            return fail();
        } else if (stop_.requested()) {
            return false;
        }
    }
    return true;
}

int StandardOutput::exitCode() const
{
    return failed_ ? kExitFailure : kExitOk;
}

bool StandardOutput::fail()
{
    // With EPIPE failed_ stays false: the stream ends, but the exit code is that of success.
    failed_ = errno != EPIPE;
    if (failed_)
        Log::line("norvalis-cli simulate: " + systemError("cannot write to standard output"));
    return false;
}

} // namespace norvalis::cli
