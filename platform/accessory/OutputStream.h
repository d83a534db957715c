#pragma once

#include "platform/accessory/Stream.h"

#include <cstddef>
#include <cstdint>

namespace norvalis {

// The bytes sent to the accessory.
class OutputStream : public Stream {
public:
    explicit OutputStream(EASession* session) : Stream(session) {}

    bool hasSpaceAvailable() const;
    // Writes up to length bytes: the count written, or -1 when the stream is not open or the
    // device failed.
    long write(const std::uint8_t* bytes, std::size_t length);
};

} // namespace norvalis
