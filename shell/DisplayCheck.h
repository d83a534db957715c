#pragma once

#include <string>

namespace norvalis {

// Whether a window can be shown, asked before Qt is started: Qt aborts the process when its
// platform cannot reach a display.
class DisplayCheck {
public:
    // False, with `error` saying why, when no display is configured for the chosen platform.
    static bool available(std::string* error = nullptr);
    // While a guard lives, a fatal Qt message (the platform failed to open the display) ends the
    // process with exit code 2 and one line on standard error instead of an abort.
    class Guard {
    public:
        Guard();
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};

} // namespace norvalis
