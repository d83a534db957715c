#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace norvalis {

// The inverse of the frame layout: a valid 36-byte frame from its parts. Tests and the
// simulated tester build frames with it instead of writing hexadecimal by hand.
struct FrameSpec {
    struct Value {
        std::uint16_t raw = 0;     // unsigned little-endian number
        std::uint8_t status = 0;   // sign, unit code and decimals (per-function layout)
    };

    char function = '1';                      // '1'..'6' (any byte may be set to test rejection)
    std::array<std::uint8_t, 5> settings{};   // B3..B7
    std::array<Value, 4> values{};
    std::uint8_t indicator = 0;
    std::uint8_t valueState = 0;              // NoData bits 4..7, OlData bits 0..3 of values 1..4
    std::uint8_t testState = 0;               // bit 0 alarm, bit 1 test (RCD), bit 2 test result
    std::uint16_t voltageA = 0;
    std::uint16_t voltageB = 0;
};

class FrameBuilder {
public:
    static std::array<std::uint8_t, 36> build(const FrameSpec& spec);
    // The 72-character lower-case hexadecimal text of build(spec).
    static std::string buildText(const FrameSpec& spec);
    // Status byte in the standard layout: sign bit 7, unit code bits 6..4, decimals bits 3..0.
    static std::uint8_t status(bool negative, unsigned unitCode, unsigned decimals);
    // Lower-case hexadecimal text of any bytes, two digits per byte.
    static std::string toHex(const std::uint8_t* bytes, std::size_t count);
};

} // namespace norvalis
