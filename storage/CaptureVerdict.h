#pragma once

#include <cstdint>
#include <string>

namespace norvalis {

// The verdict a capture was given when it was taken, under the settings of that moment: a row
// of the table captureverdict, kept beside measurefrom and deleted with its measurement. It is
// never judged again: a record says what was judged when it was tested.
struct CaptureVerdict {
    std::int64_t dataId = 0;
    // "pass", "fail", or "" when the reading had no limit to be held against.
    std::string result;
    // The measured value in the rule's unit as decimal text; "" when nothing was judged.
    std::string value;
    std::string unit;
    // The limit as shown ("≤ 300 ms"); "" with no limit.
    std::string limitText;
    std::string rule;
    std::string note;
    // The verdict settings in force, one "key=value" line each (only the ones that were set).
    std::string settings;

    bool judged() const { return !result.empty(); }
    bool passed() const { return result == "pass"; }
    bool failed() const { return result == "fail"; }
    bool operator==(const CaptureVerdict&) const = default;
};

} // namespace norvalis
