#pragma once

#include <cstdint>

namespace norvalis {

// The test function a frame carries (frame byte 10), and the code the decoder gives an RCD
// reading taken in Auto mode.
enum class FunctionCode : std::uint8_t {
    Earth = '1',
    Insulation = '2',
    LowOhm = '3',
    VoltagePhase = '4',
    Loop = '5',
    Rcd = '6',
    RcdAuto = '7',
};

// The byte of a code, as frames and records hold it.
constexpr std::uint8_t codeByte(FunctionCode code)
{
    return static_cast<std::uint8_t>(code);
}

// Whether a record's or frame's function byte is the given code.
constexpr bool isFunction(int byte, FunctionCode code)
{
    return byte == codeByte(code);
}

} // namespace norvalis
