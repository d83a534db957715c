#pragma once

#include <cstdint>

namespace norvalis {

// The RCD test modes as the tester numbers them (setting byte B3 of an RCD frame).
enum class RcdMode : std::uint8_t {
    Auto = 0,
    Half = 1, // x1/2
    X1 = 2,
    X2 = 3,
    X5 = 4,
    Ramp = 5,
};

// Whether a record's sub-function byte is the given mode.
constexpr bool isRcdMode(int byte, RcdMode mode)
{
    return byte == static_cast<std::uint8_t>(mode);
}

} // namespace norvalis
