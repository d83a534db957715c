#pragma once

#include <QSizeF>

#include <optional>
#include <string_view>

namespace norvalis {

// The window's size in points as `--screen WxH` gives it: whole or decimal points, 240 to 1024
// wide and 320 to 1366 high (smaller cannot hold the layout, larger no screen shows whole).
class ScreenBounds {
public:
    static constexpr double kMinWidth = 240, kMaxWidth = 1024;
    static constexpr double kMinHeight = 320, kMaxHeight = 1366;
    // The one message for every refused size.
    static constexpr const char* kRefusal = "--screen takes WIDTHxHEIGHT in points, 240-1024 x 320-1366";

    // The size of "WxH" ("375x667"); nullopt for any other text or a size outside the bounds.
    static std::optional<QSizeF> parse(std::string_view text);
};

} // namespace norvalis
