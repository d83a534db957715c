/*
 * Parses a whole text as one number in fixed notation, independent of the locale.
 */
#include "shell/DecimalText.h"

#include <charconv>

namespace norvalis {

std::optional<double> decimalWithin(std::string_view text, double low, double high)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The negated comparison also rejects NaN, which from_chars can parse.
    if (parsed.ec != std::errc() || parsed.ptr != end || !(value >= low && value <= high))
        return std::nullopt;
    return value;
}

} // namespace norvalis
