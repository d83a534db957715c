#pragma once

#include <string>

namespace norvalis {

// Number formatting for the display texts.
class NumberText {
public:
    // The text printf's "%.<decimals>f" gives in the C locale, whatever the process locale is
    // (the application runs under Qt, which adopts the user's locale for the C library).
    static std::string fixed(double value, unsigned decimals);
};

} // namespace norvalis
