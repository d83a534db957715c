/*
 * Cuts the option off a backend's argument and reads numbers within bounds.
 */
#include "platform/accessory/AccessoryUri.h"

#include "frame/NumberText.h"

namespace norvalis {

AccessoryUri::Split AccessoryUri::splitOption(const std::string& argument)
{
    const std::size_t at = argument.rfind('@');
    if (at == std::string::npos || argument.find('/', at) != std::string::npos)
        return {argument, std::nullopt};
    // An '@' at the very end gives an empty option, not a missing one: "a@" becomes "a" and "".
    return {argument.substr(0, at), argument.substr(at + 1)};
}

std::optional<unsigned long> AccessoryUri::number(const std::string& text, unsigned long low, unsigned long high)
{
    return NumberText::within(text, low, high);
}

} // namespace norvalis
