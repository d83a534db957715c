/*
 * Builds the parts of a frame for one kind of test after another, so that a case can give raw
 * digits and flags instead of encoded bytes. Each builder starts from finished(), which sets the
 * function, the mode and the result bit, then fills in settings and values; rcdAuto() and
 * voltage() also replace the test state. noData() and overload() change parts that are already
 * built, so they are applied last.
 */
#include "tests/verdict/Frames.h"

#include "frame/FrameBuilder.h"

namespace norvalis::test {

namespace {
FrameParts finished(char function, std::uint8_t mode)
{
    FrameParts parts;
    parts.function = function;
    parts.settings[0] = mode;
    parts.testState = Frames::kResult;
    return parts;
}

FrameParts::Value standard(std::uint16_t raw, unsigned unitCode, unsigned decimals)
{
    return {raw, FrameBuilder::status(false, unitCode, decimals)};
}

// Bit 7 marks a bound, the unit code starts at bit 5, bit 4 means one decimal and the step takes
// the low bits. Nothing is masked, so the unit code must stay below 4 and the step below 16, or
// they spill into their neighbours. Unit 1 with tenths gives 0x20 | 0x10 = 0x30.
std::uint8_t rcdStatus(unsigned unitCode, bool tenths, bool bound, unsigned step)
{
    return static_cast<std::uint8_t>((bound ? 0x80 : 0) | (unitCode << 5) | (tenths ? 0x10 : 0) | step);
}
} // namespace

FrameParts Frames::insulation(std::uint8_t voltage, std::uint16_t raw, unsigned decimals, unsigned unitCode)
{
    FrameParts parts = finished('2', voltage);
    parts.settings[3] = 2; // reference 0.5MΩ
    parts.values[0] = standard(raw, unitCode, decimals);
    parts.values[1] = standard(510, 0, 0);
    return parts;
}

FrameParts Frames::rcd(std::uint8_t mode, std::uint8_t type, std::uint16_t raw, bool tenths, bool bound,
                      std::uint8_t rated)
{
    FrameParts parts = finished('6', mode);
    parts.settings[1] = rated;
    parts.settings[2] = type;
    parts.values[0] = {raw, rcdStatus(mode == 5 ? 1 : 0, tenths, bound, 0)};
    parts.values[1] = standard(12, 3, 1);
    return parts;
}

FrameParts Frames::rcdAuto(std::uint8_t type, unsigned step, std::uint16_t raw, bool bound, std::uint8_t rated)
{
    FrameParts parts = finished('6', 0);
    parts.settings[1] = rated;
    parts.settings[2] = type;
    parts.settings[4] = 1;
    // Replaces the result bit set by finished(): a step's frame is judged by its sequence flags,
    // without kResult.
    parts.testState = 0x02;
    parts.values[0] = {raw, rcdStatus(0, false, bound, step)};
    return parts;
}

FrameParts Frames::earth(std::uint16_t raw, unsigned decimals)
{
    FrameParts parts = finished('1', 0);
    parts.values[0] = standard(raw, 0, decimals);
    parts.values[1] = standard(32, 0, 1);
    return parts;
}

FrameParts Frames::lowOhm(std::uint16_t raw, unsigned decimals)
{
    FrameParts parts = finished('3', 1);
    parts.values[0] = standard(raw, 0, decimals);
    parts.values[1] = standard(212, 0, 0);
    return parts;
}

FrameParts Frames::voltage(std::uint8_t mode, std::uint16_t raw, unsigned decimals, unsigned unitCode)
{
    FrameParts parts = finished('4', mode);
    parts.testState = 0;
    parts.values[0] = standard(raw, unitCode, decimals);
    parts.values[1] = standard(500, 0, 1);
    return parts;
}

FrameParts Frames::loop(std::uint8_t mode, std::uint16_t zsRaw, unsigned zsDecimals, std::uint16_t pfcRaw,
                       unsigned pfcDecimals)
{
    FrameParts parts = finished('5', mode);
    parts.values[0] = standard(zsRaw, 0, zsDecimals);
    parts.values[1] = standard(pfcRaw, 1, pfcDecimals);
    return parts;
}

void Frames::noData(FrameParts& parts, int valueNumber)
{
    // Values count from 1: value 1 sets 0x10, value 2 sets 0x20. Or-ing keeps flags set earlier.
    parts.valueState = static_cast<std::uint8_t>(parts.valueState | (0x10 << (valueNumber - 1)));
}

void Frames::overload(FrameParts& parts, int valueNumber)
{
    // The same numbering in the low half of the byte: value 2 sets 0x02.
    parts.valueState = static_cast<std::uint8_t>(parts.valueState | (0x01 << (valueNumber - 1)));
}

} // namespace norvalis::test
