#pragma once

#include <optional>

namespace norvalis {

// Chooses the window's scale before Qt starts, when its high-DPI factor can still be set:
// `--scale`, else the setting "scale", else a QT_SCALE_FACTOR the user set, else the layout and
// factor that fit the window to the primary screen (WindowScale::choose; the layout only when
// no `--screen` was given). Logs the choice.
class ScaleChoice {
public:
    // `argv` is the program's; Qt reads its platform options from it while probing the screen.
    static void apply(std::optional<double> requested, bool layoutGiven, int argc, char** argv);
    // The setting "scale", when it holds a factor WindowScale accepts.
    static std::optional<double> fromSetting();

private:
    // The available height of the primary screen in Qt's pixels; 0 when there is none.
    static double availableScreenHeight(int argc, char** argv);
};

} // namespace norvalis
