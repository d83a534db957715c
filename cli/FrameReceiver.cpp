/*
 * Writes frames to a non-blocking descriptor and keeps in rest_ the part of a started frame that
 * did not fit. A full buffer is therefore no error but a remainder for the next call.
 */
#include "cli/FrameReceiver.h"

#include <fcntl.h>

#include <cerrno>

namespace norvalis::cli {

FrameReceiver::Result FrameReceiver::send(const std::uint8_t* bytes, std::size_t count)
{
    if (!writeSome(rest_))
        return Result::Gone;
    if (!rest_.empty())
        return Result::Dropped;
    rest_.assign(bytes, bytes + count);
    // Sent also covers a frame taken only in part: its remainder waits in rest_.
    return writeSome(rest_) ? Result::Sent : Result::Gone;
}

bool FrameReceiver::drainInput()
{
    std::uint8_t scrap[512];
    // At most 16 reads of 512 bytes, 8192 in all, so a peer that keeps sending cannot hold the
    // caller here.
    for (int round = 0; round < 16; ++round) {
        const ssize_t got = ::read(fd_.get(), scrap, sizeof scrap);
        if (got == 0)
            return false;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    return true;
}

bool FrameReceiver::writeSome(std::vector<std::uint8_t>& bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd_.get(), bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        bytes.erase(bytes.begin(), bytes.begin() + sent);
    }
    return true;
}

bool FrameReceiver::setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace norvalis::cli
