#pragma once

#include "verdict/ReadingJudge.h"
#include "verdict/VerdictSettings.h"

#include <functional>
#include <optional>
#include <string>

namespace norvalis {

// The verdict settings as text values of the user defaults, set with `norvalis-cli settings`.
class VerdictDefaults {
public:
    static constexpr const char* kProtectiveDevice = "protectiveDevice"; // "B32"
    static constexpr const char* kBreakingCapacity = "breakingCapacity"; // kA
    static constexpr const char* kContinuityMax = "continuityMax";       // ohms
    static constexpr const char* kRcdRatedCurrent = "rcdRatedCurrent";   // mA, 30 when unset

    // The text stored under a key; nothing when the key is unset.
    using Lookup = std::function<std::optional<std::string>(const std::string& key)>;

    // A number that does not read as a positive number is left unset, with a log line.
    static VerdictSettings fromTexts(const Lookup& text);
    // The settings of the standard user defaults, and a judge that uses them.
    static VerdictSettings load();
    static ReadingJudge judge();
    // A positive number in the whole text (white space around it allowed).
    static std::optional<double> positiveNumber(const std::string& text);
};

} // namespace norvalis
