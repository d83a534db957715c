#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace norvalis {

// Reads of the frame's multi-byte and bit fields.
class FrameBytes {
public:
    // The unsigned little-endian number of the two bytes at `at` (low byte first).
    static std::uint16_t word(std::span<const std::uint8_t> frame, std::size_t at)
    {
        return static_cast<std::uint16_t>(frame[at] | (frame[at + 1] << 8));
    }
    // Bit `n` of a byte as a flag, 0 or 1.
    static std::uint8_t bit(std::uint8_t byte, unsigned n) { return (byte >> n) & 1u; }
};

} // namespace norvalis
