#pragma once

#include <string>
#include <unordered_map>

namespace norvalis {

// The report table's row height. Its columns, rules and cell font are the session table's
// (SessionTableLayout); only the cap of a row's height differs. A session's captures repeat a
// few parameter texts, so each measured text is remembered: a report of thousands of rows lays
// out each distinct text once.
class ReportTableLayout {
public:
    static constexpr float kMaxRowHeight = 400.0f;

    // The longer text (in characters; the result on a tie) in Helvetica 8 wrapped within 60
    // points, at most 400 high, at least 20. Needs a QGuiApplication.
    float getCellHeight(const std::string& parameters, const std::string& result);
    static float measure(const std::string& text);

private:
    std::unordered_map<std::string, float> heights_;
};

} // namespace norvalis
