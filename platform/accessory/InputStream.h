#pragma once

#include "platform/accessory/Stream.h"

#include <cstddef>
#include <cstdint>

namespace norvalis {

// The bytes the accessory sends.
class InputStream : public Stream {
public:
    explicit InputStream(EASession* session) : Stream(session) {}

    bool hasBytesAvailable() const;
    // Reads up to maxLength bytes: the count read, or -1 when the stream is not open or the
    // device failed.
    long read(std::uint8_t* buffer, std::size_t maxLength);
};

} // namespace norvalis
