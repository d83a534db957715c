#pragma once

#include <optional>
#include <string>

namespace norvalis {

// Pieces of a backend's URI argument.
class AccessoryUri {
public:
    struct Split {
        std::string main;                  // "/dev/ttyUSB0"
        std::optional<std::string> option; // "9600" of "/dev/ttyUSB0@9600"
    };
    // Splits at the last '@' unless a '/' follows it (then the '@' belongs to the path).
    static Split splitOption(const std::string& argument);
    // A decimal number within [low, high], or nothing.
    static std::optional<unsigned long> number(const std::string& text, unsigned long low, unsigned long high);
};

} // namespace norvalis
