#pragma once

#include <QSizeF>

#include <optional>
#include <string>
#include <string_view>

namespace norvalis {

// How much the window is enlarged on a desktop screen. The layout stays in points; Qt's
// high-DPI scaling draws text and artwork at the larger size, so nothing is stretched.
class WindowScale {
public:
    // Share of the screen's available height the window may take by default.
    static constexpr double kShareOfScreen = 0.85;
    static constexpr double kStep = 0.125;
    // Below this factor the default layout reads too small at arm's length; the shorter
    // layout is taken instead, larger.
    static constexpr double kLegibleFactor = 1.25;
    // Bounds of a factor asked for with `--scale` or the setting.
    static constexpr double kMinFactor = 0.5, kMaxFactor = 4;
    static constexpr const char* kSettingKey = "scale";
    // The layout height taken on short screens (the tables and detail rows follow it).
    static constexpr double kShortHeight = 480;
    // The one message for every refused factor.
    static constexpr const char* kRefusal = "--scale takes a factor from 0.5 to 4, e.g. 1.5";

    // The layout and factor a window opens at when neither was asked for.
    struct Choice {
        QSizeF layout;
        double factor;
        // The default layout's factor, when the shorter layout was taken because of it.
        std::optional<double> defaultFactor;
        QSizeF defaultLayout;

        // The log line that says what was chosen and why.
        std::string line() const;
    };

    // The largest eighth step at which a window `windowHeight` points high takes at most 85 %
    // of `availableHeight`; never below 1 (also when the screen is unknown: 0 or less).
    static double fitting(double availableHeight, double windowHeight);
    // `layout` at the factor that fits, unless that is below 1.25 on a known screen and the
    // layout was not asked for: then the shorter layout at the factor that fits it.
    static Choice choose(double availableHeight, QSizeF layout, bool layoutAsked);
    // A factor given as text ("1.5"); nullopt outside 0.5..4 or for anything but a number.
    static std::optional<double> parse(std::string_view text);
};

} // namespace norvalis
