#pragma once

#include "storage/CaptureVerdict.h"
#include "verdict/Verdict.h"
#include "verdict/VerdictSettings.h"

#include <string>
#include <utility>
#include <vector>

namespace norvalis {

class LiveVerdict;

// A verdict as it is kept with a capture, and back: the stored form has the verdict itself (an
// RCD Auto sequence's failed steps go into its note) and the settings it was judged under.
class StoredVerdict {
public:
    using Field = std::pair<std::string, std::string>;

    static CaptureVerdict of(const Verdict& verdict, const VerdictSettings& settings);
    // The verdict the live screen shows now, under the settings of its judge.
    static CaptureVerdict of(const LiveVerdict& live);
    // The verdict a stored one describes (without the checks of a sequence).
    static Verdict verdict(const CaptureVerdict& stored);
    // The settings that were set, one "key=value" line each, in a fixed order.
    static std::string settingsText(const VerdictSettings& settings);
    // The lines of a settings text, as key and value.
    static std::vector<Field> settingsFields(const std::string& text);
    // "PASS", "FAIL", or "" when not judged.
    static std::string mark(const CaptureVerdict& stored);
    // The rule, the measured value and the limit, for tooltips and screen readers:
    // "RCD ×1 ≤ 300 ms: 412 ms (limit ≤ 300 ms)"; "" when not judged.
    static std::string describe(const CaptureVerdict& stored);
};

} // namespace norvalis
