#pragma once

#include <optional>
#include <string_view>

namespace norvalis {

// How much the window is enlarged on a desktop screen. The layout stays in points; Qt's
// high-DPI scaling draws text and artwork at the larger size, so nothing is stretched.
class WindowScale {
public:
    // Share of the screen's available height the window may take by default.
    static constexpr double kShareOfScreen = 0.85;
    static constexpr double kStep = 0.25;
    // Bounds of a factor asked for with `--scale` or the setting.
    static constexpr double kMinFactor = 0.5, kMaxFactor = 4;
    static constexpr const char* kSettingKey = "scale";
    // The one message for every refused factor.
    static constexpr const char* kRefusal = "--scale takes a factor from 0.5 to 4, e.g. 1.5";

    // The largest quarter step at which a window `windowHeight` points high takes at most 85 %
    // of `availableHeight`; never below 1 (also when the screen is unknown: 0 or less).
    static double fitting(double availableHeight, double windowHeight);
    // A factor given as text ("1.5"); nullopt outside 0.5..4 or for anything but a number.
    static std::optional<double> parse(std::string_view text);
};

} // namespace norvalis
