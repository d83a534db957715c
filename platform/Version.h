#pragma once

#include <string>

namespace norvalis {

// The version both programs report: the project's version from CMake and, when built from a
// Git checkout, the commit it was built from.
class Version {
public:
    static std::string number();
    // The short commit id with "-dirty" for uncommitted changes; empty outside a checkout.
    static std::string commit();
    // What `PROGRAM --version` prints: "PROGRAM NUMBER" and, from a checkout, "commit ID".
    static std::string text(const std::string& program);
};

} // namespace norvalis
