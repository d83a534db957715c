#include "link/NumberText.h"

#include <charconv>

namespace norvalis {

std::string NumberText::fixed(double value, unsigned decimals)
{
    // Large enough for any finite double with up to 15 decimals (DBL_MAX has 309 digits).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      static_cast<int>(decimals));
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

} // namespace norvalis
