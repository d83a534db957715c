#pragma once

#include "frame/ValueField.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace norvalis {

// How a function reads one value from its raw number and status byte.
struct ValueRule {
    // What one unit code of the status byte means.
    struct Unit {
        std::string_view text; // a view of no characters at all (the default): no unit text
        bool less = false;          // the code marks the value as a bound
        bool noData = false;        // the code forces NoData
        bool clearOverload = false; // the code also forces OlData to 0
    };
    enum class Sign : std::uint8_t {
        Negative, // bit 7 set: the value is negated
        Bound,    // bit 7 is bLess; never negated
        Inverted, // negated when bit 7 is clear
    };
    enum class Decimals : std::uint8_t {
        LowNibble, // bits 3..0
        Bit4,      // bit 4 alone: 0 or 1 decimal
    };

    Sign sign = Sign::Negative;
    Decimals decimals = Decimals::LowNibble;
    std::uint8_t unitShift = 4; // unit code = (status >> unitShift) & unitMask
    std::uint8_t unitMask = 0x7;
    std::span<const Unit> units; // by unit code; a code past the end has no unit

    // Fills value, text, decimals, unit and the unit's flags. NoData and OlData are expected to
    // hold the value-state bits already; a unit code may override them.
    void apply(std::uint16_t raw, std::uint8_t status, ValueField& field) const;
};

} // namespace norvalis
