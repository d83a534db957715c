#pragma once

#include "storage/CaptureVerdict.h"
#include "verdict/Verdict.h"

#include <optional>
#include <string>

namespace norvalis::cli {

// A verdict as JSON: {"result": "pass"|"fail"|null, "value": number|null, "unit": text,
// "limit": text|null, "rule": text|null, "note": text|null}, with "checks" (an array of the
// same objects) when the reading has further checks (RCD Auto steps, the fault current).
class VerdictJson {
public:
    static std::string object(const Verdict& verdict);
    // A verdict stored with a capture: the same object (without checks; a sequence's failed steps
    // are in its note) with "settings", the verdict settings it was judged under, as texts.
    static std::string stored(const CaptureVerdict& verdict);
    // The stored verdict, or null for a capture kept without one.
    static std::string stored(const std::optional<CaptureVerdict>& verdict);
    // ,"verdict":{...} inserted before the closing brace of a JSON object line.
    static std::string withVerdict(std::string objectLine, const Verdict& verdict);
    // The same in place, before the last closing brace of `text` (the end of its last object).
    static void insertVerdict(std::string& text, const Verdict& verdict);
    static std::string withNullVerdict(std::string objectLine);
    // "name": valueJson inserted before the closing brace of a JSON object.
    static std::string withMember(std::string objectLine, const std::string& name, const std::string& valueJson);
    static void insertMember(std::string& text, const std::string& name, const std::string& valueJson);
};

} // namespace norvalis::cli
