#include "link/NumberText.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace norvalis {

namespace {
// Large enough for any finite double with up to 15 decimals (DBL_MAX has 309 digits).
struct Digits {
    char buffer[400];
    std::size_t size = 0;

    Digits(double value, unsigned decimals)
    {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                          static_cast<int>(decimals));
        if (result.ec == std::errc())
            size = static_cast<std::size_t>(result.ptr - buffer);
    }
    std::string_view view() const { return std::string_view(buffer, size); }
};

// Below this every integer is exact in a double and short enough for a text's inline room.
constexpr double kWholeLimit = 1e15;

// "-" when negative, then the digits of `magnitude`, with a point before the last `decimals`
// and as many leading zeros as that needs.
Text pointed(std::uint64_t magnitude, bool negative, unsigned decimals)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    for (unsigned n = 0; magnitude != 0 || n <= decimals; ++n) {
        if (n == decimals && decimals != 0)
            *--at = '.';
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (negative)
        *--at = '-';
    return Text(std::string_view(at, static_cast<std::size_t>(end - at)));
}
} // namespace

std::string NumberText::fixed(double value, unsigned decimals)
{
    return std::string(Digits(value, decimals).view());
}

Text NumberText::text(double value, unsigned decimals)
{
    if (decimals == 0 && std::fabs(value) < kWholeLimit && value == std::trunc(value))
        return pointed(static_cast<std::uint64_t>(std::fabs(value)), std::signbit(value), 0);
    return Text(Digits(value, decimals).view());
}

Text NumberText::scaled(std::uint16_t raw, bool negative, unsigned decimals)
{
    return pointed(raw, negative, decimals);
}

} // namespace norvalis
