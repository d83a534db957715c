#pragma once

#include "tests/platform/support/TestLoop.h"

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace norvalis::test {

// Writes every byte to a non-blocking descriptor (a terminal or a socket), running the event
// loop while it is full so that the reading side keeps draining it; false on an error.
inline bool writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (!waitWritable(fd))
            return false;
        processPending();
    }
    return true;
}

// What can be read from a non-blocking descriptor now.
inline std::vector<std::uint8_t> readAvailable(int fd)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

// Runs the event loop until at least `count` bytes came from the descriptor; what came.
inline std::vector<std::uint8_t> receiveAtLeast(int fd, std::size_t count)
{
    std::vector<std::uint8_t> received;
    waitUntil([&] {
        const auto more = readAvailable(fd);
        received.insert(received.end(), more.begin(), more.end());
        return received.size() >= count;
    });
    return received;
}

} // namespace norvalis::test
