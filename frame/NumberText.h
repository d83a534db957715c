#pragma once

#include "frame/Text.h"

#include <cstdint>
#include <string_view>

namespace norvalis {

// Number formatting for the display texts: the text printf's "%.<decimals>f" gives in the C
// locale, whatever the process locale is (the application runs under Qt, which adopts the
// user's locale for the C library).
class NumberText {
public:
    // The text between `prefix` and `suffix`, written into a record's text in place.
    static void setFixed(Text& text, double value, unsigned decimals, std::string_view prefix = {},
                         std::string_view suffix = {});
    // The text of a frame's raw number, negated when `negative`, divided by 10 once per decimal
    // (0..15), with that many decimals: written from the integer's digits, which gives what
    // setFixed() gives for the divided double (no raw number is near enough a rounding tie to differ).
    static void setScaled(Text& text, std::uint16_t raw, bool negative, unsigned decimals);
};

} // namespace norvalis
