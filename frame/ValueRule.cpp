#include "frame/ValueRule.h"

#include "frame/NumberText.h"

namespace norvalis {

namespace {
constexpr std::uint8_t kSignBit = 0x80;

bool negated(ValueRule::Sign sign, std::uint8_t status)
{
    const bool bit7 = (status & kSignBit) != 0;
    return (sign == ValueRule::Sign::Negative && bit7) || (sign == ValueRule::Sign::Inverted && !bit7);
}

unsigned decimalsOf(ValueRule::Decimals rule, std::uint8_t status)
{
    return rule == ValueRule::Decimals::Bit4 ? (status >> 4) & 0x1 : status & 0xF;
}
} // namespace

void ValueRule::apply(std::uint16_t raw, std::uint8_t status, ValueField& field) const
{
    const bool negative = negated(sign, status);
    double value = negative ? -double(raw) : double(raw); // a raw 0 becomes negative zero
    const unsigned count = decimalsOf(decimals, status);
    // One division per decimal, not one division by a power of ten: the two differ in the last
    // bit for some numbers, and readings are defined by the successive form.
    for (unsigned i = 0; i < count; ++i)
        value /= 10.0;
    field.ValD1 = value;
    NumberText::setScaled(field.strValD1, raw, negative, count);
    field.pointPosD1 = static_cast<std::uint8_t>(count);
    field.bLess = (sign == Sign::Bound && (status & kSignBit)) ? 1 : 0;

    const unsigned code = (status >> unitShift) & unitMask;
    if (code >= units.size()) {
        field.strUnitD1.reset();
        return;
    }
    const Unit& row = units[code];
    if (row.text.data())
        field.strUnitD1 = row.text;
    else
        field.strUnitD1.reset();
    if (row.less)
        field.bLess = 1;
    if (row.noData)
        field.NoData = 1;
    if (row.clearOverload)
        field.OlData = 0;
}

} // namespace norvalis
