#pragma once

#include "cli/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvalis::cli {

// One non-blocking receiver that gets whole frames or none: the rest of a frame it could not take
// at once is finished before anything new, and a frame it has no room to start is dropped.
class FrameReceiver {
public:
    enum class Result { Sent, Dropped, Gone };

    explicit FrameReceiver(int fd) : fd_(fd) {}
    int fd() const { return fd_.get(); }

    Result send(const std::uint8_t* bytes, std::size_t count);
    void discardRest() { rest_.clear(); }
    // Sends what is left of a started frame; false when the receiver is gone.
    bool flushRest() { return writeSome(rest_); }
    // Reads and drops what the peer sent (the tester link is receive-only); false once it closed.
    bool drainInput();

    // Makes a descriptor non-blocking and close-on-exec.
    static bool setNonBlocking(int fd);

private:
    // False when the receiver is gone; a full buffer leaves the unsent bytes in `bytes`.
    bool writeSome(std::vector<std::uint8_t>& bytes);

    Descriptor fd_;
    std::vector<std::uint8_t> rest_;
};

} // namespace norvalis::cli
