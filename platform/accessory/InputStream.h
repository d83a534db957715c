#pragma once

#include "platform/accessory/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvalis {

// The bytes the accessory sends.
class InputStream : public Stream {
public:
    explicit InputStream(EASession* session) : Stream(session) {}

    bool hasBytesAvailable() const;
    // Reads up to maxLength bytes: the count read, or -1 when the stream is not open or the
    // device failed.
    long read(std::uint8_t* buffer, std::size_t maxLength);
    // While bytes are available and fewer than `most` were read: reads up to `chunk` bytes
    // onto the end of `bytes`, as repeated read calls would, stopping at a read that gives none.
    // The count read. The device is looked up once for all of them.
    std::size_t readChunks(std::vector<std::uint8_t>& bytes, std::size_t chunk, std::size_t most);
};

} // namespace norvalis
