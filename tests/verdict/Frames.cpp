#include "tests/verdict/Frames.h"

#include "link/FrameBuilder.h"

namespace norvalis::test {

namespace {
FrameParts finished(char function, std::uint8_t mode)
{
    FrameParts spec;
    spec.function = function;
    spec.settings[0] = mode;
    spec.testState = Frames::kResult;
    return spec;
}

FrameParts::Value standard(std::uint16_t raw, unsigned unitCode, unsigned decimals)
{
    return {raw, FrameBuilder::status(false, unitCode, decimals)};
}

std::uint8_t rcdStatus(unsigned unitCode, bool tenths, bool bound, unsigned step)
{
    return static_cast<std::uint8_t>((bound ? 0x80 : 0) | (unitCode << 5) | (tenths ? 0x10 : 0) | step);
}
} // namespace

FrameParts Frames::insulation(std::uint8_t voltage, std::uint16_t raw, unsigned decimals, unsigned unitCode)
{
    FrameParts spec = finished('2', voltage);
    spec.settings[3] = 2; // reference 0.5MΩ
    spec.values[0] = standard(raw, unitCode, decimals);
    spec.values[1] = standard(510, 0, 0);
    return spec;
}

FrameParts Frames::rcd(std::uint8_t mode, std::uint8_t type, std::uint16_t raw, bool tenths, bool bound,
                      std::uint8_t rated)
{
    FrameParts spec = finished('6', mode);
    spec.settings[1] = rated;
    spec.settings[2] = type;
    spec.values[0] = {raw, rcdStatus(mode == 5 ? 1 : 0, tenths, bound, 0)};
    spec.values[1] = standard(12, 3, 1);
    return spec;
}

FrameParts Frames::rcdAuto(std::uint8_t type, unsigned step, std::uint16_t raw, bool bound, std::uint8_t rated)
{
    FrameParts spec = finished('6', 0);
    spec.settings[1] = rated;
    spec.settings[2] = type;
    spec.settings[4] = 1;
    spec.testState = 0x02;
    spec.values[0] = {raw, rcdStatus(0, false, bound, step)};
    return spec;
}

FrameParts Frames::earth(std::uint16_t raw, unsigned decimals)
{
    FrameParts spec = finished('1', 0);
    spec.values[0] = standard(raw, 0, decimals);
    spec.values[1] = standard(32, 0, 1);
    return spec;
}

FrameParts Frames::lowOhm(std::uint16_t raw, unsigned decimals)
{
    FrameParts spec = finished('3', 1);
    spec.values[0] = standard(raw, 0, decimals);
    spec.values[1] = standard(212, 0, 0);
    return spec;
}

FrameParts Frames::voltage(std::uint8_t mode, std::uint16_t raw, unsigned decimals, unsigned unitCode)
{
    FrameParts spec = finished('4', mode);
    spec.testState = 0;
    spec.values[0] = standard(raw, unitCode, decimals);
    spec.values[1] = standard(500, 0, 1);
    return spec;
}

FrameParts Frames::loop(std::uint8_t mode, std::uint16_t zsRaw, unsigned zsDecimals, std::uint16_t pfcRaw,
                       unsigned pfcDecimals)
{
    FrameParts spec = finished('5', mode);
    spec.values[0] = standard(zsRaw, 0, zsDecimals);
    spec.values[1] = standard(pfcRaw, 1, pfcDecimals);
    return spec;
}

void Frames::noData(FrameParts& spec, int valueNumber)
{
    spec.valueState = static_cast<std::uint8_t>(spec.valueState | (0x10 << (valueNumber - 1)));
}

void Frames::overload(FrameParts& spec, int valueNumber)
{
    spec.valueState = static_cast<std::uint8_t>(spec.valueState | (0x01 << (valueNumber - 1)));
}

} // namespace norvalis::test
