#pragma once

#include <string>

namespace norvalis {

// The report table's row height. Its columns, rules and cell font are the session table's
// (SessionTableLayout); only the cap of a row's height differs.
class ReportTableLayout {
public:
    static constexpr float kMaxRowHeight = 400.0f;

    // The longer text (in characters; the result on a tie) in Helvetica 8 wrapped within 60
    // points, at most 400 high, at least 20. Needs a QGuiApplication.
    static float getCellHeight(const std::string& parameters, const std::string& result);
};

} // namespace norvalis
