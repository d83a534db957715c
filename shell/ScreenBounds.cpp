#include "shell/ScreenBounds.h"

#include "shell/DecimalText.h"

namespace norvalis {

std::optional<QSizeF> ScreenBounds::parse(std::string_view text)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = decimalWithin(text.substr(0, x), kMinWidth, kMaxWidth);
    const auto height = decimalWithin(text.substr(x + 1), kMinHeight, kMaxHeight);
    if (!width || !height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

} // namespace norvalis
