#pragma once

#include "link/Text.h"

#include <cstdint>
#include <string>

namespace norvalis {

// Number formatting for the display texts: the text printf's "%.<decimals>f" gives in the C
// locale, whatever the process locale is (the application runs under Qt, which adopts the
// user's locale for the C library).
class NumberText {
public:
    static std::string fixed(double value, unsigned decimals);
    // The same, as a record's text.
    static Text text(double value, unsigned decimals);
    // The text of a frame's raw number, negated when `negative`, divided by 10 once per decimal
    // (0..15), with that many decimals: written from the integer's digits, which gives what
    // text() gives for the divided double (no raw number is near enough a rounding tie to differ).
    static Text scaled(std::uint16_t raw, bool negative, unsigned decimals);
};

} // namespace norvalis
