#pragma once

#include "frame/FrameLayout.h"
#include "frame/FrameParts.h"

#include <array>
#include <cstdint>
#include <string>

namespace norvalis {

// The inverse of the frame layout: a valid 36-byte frame from its parts. Tests and the
// simulated tester build frames with it instead of writing hexadecimal by hand.
class FrameBuilder {
public:
    static std::array<std::uint8_t, frame::kFrameSize> build(const FrameParts& parts);
    // The 72-character lower-case hexadecimal text of build(parts).
    static std::string buildText(const FrameParts& parts);
    // Status byte in the standard layout: sign bit 7, unit code bits 6..4, decimals bits 3..0.
    static std::uint8_t status(bool negative, unsigned unitCode, unsigned decimals);
    // Lower-case hexadecimal text of any bytes, two digits per byte.
    static std::string toHex(const std::uint8_t* bytes, std::size_t count);
};

} // namespace norvalis
