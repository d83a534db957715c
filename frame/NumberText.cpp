#include "frame/NumberText.h"

#include <charconv>
#include <cmath>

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

// Below this every integer is exact in a double, and its text fits a text's inline room with
// room for the display's prefixes.
constexpr double kWholeLimit = 1e15;

// A whole number with a point before its last `decimals` digits and as many leading zeros as
// that needs; "-" in front when negative.
struct Pointed {
    std::uint64_t magnitude;
    bool negative;
    unsigned decimals;

    std::size_t size() const
    {
        unsigned digits = 1;
        for (std::uint64_t rest = magnitude / 10; rest != 0; rest /= 10)
            ++digits;
        digits = std::max(digits, decimals + 1);
        return digits + (decimals != 0) + negative;
    }
    // Writes size() characters ending before `end`.
    void writeBefore(char* end) const
    {
        std::uint64_t rest = magnitude;
        for (unsigned n = 0; rest != 0 || n <= decimals; ++n) {
            if (n == decimals && decimals != 0)
                *--end = '.';
            *--end = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        if (negative)
            *--end = '-';
    }
};

void writeJoined(Text& text, std::string_view prefix, const Pointed& number, std::string_view suffix)
{
    text.write([&](char* chars) {
        const std::size_t digits = number.size();
        prefix.copy(chars, prefix.size());
        number.writeBefore(chars + prefix.size() + digits);
        suffix.copy(chars + prefix.size() + digits, suffix.size());
        return prefix.size() + digits + suffix.size();
    });
}

bool fitsWithNumber(std::string_view prefix, std::string_view suffix)
{
    constexpr std::size_t kLongestNumber = 18; // "-65535." and 15 decimals, or "-" and 15 digits
    return prefix.size() + kLongestNumber + suffix.size() <= Text::kInlineSize;
}
} // namespace

void NumberText::setFixed(Text& text, double value, unsigned decimals, std::string_view prefix, std::string_view suffix)
{
    if (decimals == 0 && std::fabs(value) < kWholeLimit && value == std::trunc(value) && fitsWithNumber(prefix, suffix)) {
        writeJoined(text, prefix, {static_cast<std::uint64_t>(std::fabs(value)), std::signbit(value), 0}, suffix);
        return;
    }
    text.assignJoined({prefix, Digits(value, decimals).view(), suffix});
}

void NumberText::setScaled(Text& text, std::uint16_t raw, bool negative, unsigned decimals)
{
    writeJoined(text, {}, {raw, negative, decimals}, {});
}

} // namespace norvalis
