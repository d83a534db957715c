#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvalis {

// Whether a reading meets the limit of the wiring rules, and which rule it was held against.
struct Verdict {
    enum class Result { NoLimit, Pass, Fail };

    Result result = Result::NoLimit;
    // The measured value in the rule's unit; absent when nothing was judged.
    std::optional<double> value;
    std::string unit;
    // The limit as shown ("300 ms", "130–500 ms", "≥ 1.0 MΩ"); empty with no limit.
    std::string limit;
    // The rule's short name ("RCD ×1 ≤ 300 ms"); empty with no limit.
    std::string rule;
    // What is shown beside the verdict: the tester's reference, a stability warning.
    std::string note;
    // Further checks of the same reading: the RCD Auto steps, the fault current.
    std::vector<Verdict> checks;

    bool judged() const { return result != Result::NoLimit; }
    bool operator==(const Verdict&) const = default;

    // "pass", "fail", or "" for no limit.
    static const char* resultName(Result result);
};

} // namespace norvalis
