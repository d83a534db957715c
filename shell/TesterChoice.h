#pragma once

#include <functional>
#include <string>
#include <vector>

namespace norvalis {

// A tester the Settings screen offers: what it shows and the accessory URI that reaches it.
struct TesterChoice {
    std::string name;
    std::string detail; // address or device node; may be empty
    std::string uri;

    // Lists the testers found now; `problem`, when given, receives why some could not be looked
    // for and is left alone when all could.
    using Lister = std::function<std::vector<TesterChoice>(std::string* problem)>;
};

} // namespace norvalis
