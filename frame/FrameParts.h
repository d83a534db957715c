#pragma once

#include "frame/FunctionCode.h"

#include <array>
#include <cstdint>

namespace norvalis {

// The parts of one frame, as FrameBuilder assembles them.
struct FrameParts {
    struct Value {
        std::uint16_t raw = 0;     // unsigned little-endian number
        std::uint8_t status = 0;   // sign, unit code and decimals (per-function layout)
    };

    std::uint8_t function = codeByte(FunctionCode::Earth); // any byte may be set to test rejection
    std::array<std::uint8_t, 5> settings{};   // B3..B7
    std::array<Value, 4> values{};
    std::uint8_t indicator = 0;
    std::uint8_t valueState = 0;              // NoData bits 4..7, OlData bits 0..3 of values 1..4
    std::uint8_t testState = 0;               // bit 0 alarm, bit 1 test (RCD), bit 2 test result
    std::uint16_t voltageA = 0;
    std::uint16_t voltageB = 0;
};

} // namespace norvalis
