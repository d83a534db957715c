#include "platform/accessory/AccessoryUri.h"

#include <charconv>

namespace norvalis {

AccessoryUri::Split AccessoryUri::splitOption(const std::string& argument)
{
    const std::size_t at = argument.rfind('@');
    if (at == std::string::npos || argument.find('/', at) != std::string::npos)
        return {argument, std::nullopt};
    return {argument.substr(0, at), argument.substr(at + 1)};
}

std::optional<unsigned long> AccessoryUri::number(const std::string& text, unsigned long low, unsigned long high)
{
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace norvalis
