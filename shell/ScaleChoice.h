#pragma once

#include <optional>

namespace norvalis {

// Chooses the window's scale before Qt starts, when its high-DPI factor can still be set:
// `--scale`, else the setting "scale", else a QT_SCALE_FACTOR the user set, else the factor
// that fits the window to the primary screen (WindowScale::fitting). Logs the factor.
class ScaleChoice {
public:
    // `argv` is the program's; Qt reads its platform options from it while probing the screen.
    static void apply(std::optional<double> requested, int argc, char** argv);
    // The setting "scale", when it holds a factor WindowScale accepts.
    static std::optional<double> fromSetting();

private:
    // The available height of the primary screen in Qt's pixels; 0 when there is none.
    static double availableScreenHeight(int argc, char** argv);
};

} // namespace norvalis
