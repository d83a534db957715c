/*
 * Turns a WIDTHxHEIGHT text into a size by splitting it at the first x or X and bounding each half
 * separately.
 */
#include "shell/ScreenBounds.h"

#include "frame/NumberText.h"

namespace norvalis {

std::optional<QSizeF> ScreenBounds::parse(std::string_view text)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return std::nullopt;
    // Fixed format reads no exponent, so 3e2 is no width.
    const auto width = NumberText::within(text.substr(0, x), kMinWidth, kMaxWidth, std::chars_format::fixed);
    const auto height = NumberText::within(text.substr(x + 1), kMinHeight, kMaxHeight, std::chars_format::fixed);
    if (!width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

} // namespace norvalis
