/*
 * Packs a displayed number into a 16-bit magnitude and a status byte. The value encoders all take
 * the magnitude from rawNumber, so a sign or bound mark travels only in the status byte. The two
 * setters at the end touch only bits of valueState.
 */
#include "sim/ReadingEncoder.h"

#include <cmath>

namespace norvalis {

std::uint16_t ReadingEncoder::rawNumber(double magnitude, unsigned decimals)
{
    // Scales before rounding: 12.34 with 2 decimals becomes 1234. The cap below matters because
    // converting a double beyond the 16-bit range is undefined; fmin also turns NaN into 65535.
    const double scaled = std::round(std::fabs(magnitude) * std::pow(10.0, decimals));
    return static_cast<std::uint16_t>(std::fmin(scaled, 65535.0));
}

FrameParts::Value ReadingEncoder::standard(double value, unsigned unitCode, unsigned decimals)
{
    const std::uint16_t raw = rawNumber(value, decimals);
    // The sign depends on the rounded number: -0.04 at one decimal gives raw 0 and no sign bit.
    return {raw, FrameBuilder::status(value < 0 && raw != 0, unitCode, decimals)};
}

FrameParts::Value ReadingEncoder::marked(double value, unsigned unitCode, unsigned decimals, bool bit7)
{
    return {rawNumber(value, decimals), FrameBuilder::status(bit7, unitCode, decimals)};
}

FrameParts::Value ReadingEncoder::inverted(double value, unsigned decimals)
{
    return marked(value, 0, decimals, value >= 0);
}

FrameParts::Value ReadingEncoder::rcdMain(double value, unsigned unitCode, bool oneDecimal, unsigned step,
                                         bool bound)
{
    // Bound, unit 1, one decimal and step 3 give 0x80 | 0x20 | 0x10 | 0x03 = 0xB3. The masks keep
    // a large unit or step out of the neighbouring bits.
    const auto status = static_cast<std::uint8_t>((bound ? 0x80 : 0) | ((unitCode & 0x3) << 5)
                                                  | (oneDecimal ? 0x10 : 0) | (step & 0xF));
    return {rawNumber(value, oneDecimal ? 1 : 0), status};
}

unsigned ReadingEncoder::decimalsFor(double magnitude, unsigned maxDecimals)
{
    unsigned decimals = maxDecimals;
    // Tests the rounded number: 99.996 at 2 decimals would show as 10000, so it drops to 1
    // decimal. At 0 decimals the loop stops even if the number is still too long.
    while (decimals > 0 && std::round(std::fabs(magnitude) * std::pow(10.0, decimals)) >= 10000.0)
        --decimals;
    return decimals;
}

void ReadingEncoder::setNoData(FrameParts& parts, int valueNumber)
{
    // No-data marks use the high four bits, value 1 at 0x10 up to value 4 at 0x80; overload marks
    // use the low four in the same order.
    parts.valueState |= static_cast<std::uint8_t>(0x10 << (valueNumber - 1));
}

void ReadingEncoder::setOverload(FrameParts& parts, int valueNumber)
{
    parts.valueState |= static_cast<std::uint8_t>(0x01 << (valueNumber - 1));
}

} // namespace norvalis
