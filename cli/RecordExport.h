#pragma once

#include "cli/CapturedReading.h"
#include "history/model/RecordReport.h"
#include "verdict/ReadingJudge.h"

#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

// A record's measurements with what a frame kept beside each adds (the decoded reading and its
// verdict), written as one JSON document or as an RFC 4180 CSV in UTF-8. The shapes are
// documented in the README.
class RecordExport {
public:
    // readings[i] belongs to report.measures()[i]; nothing for a capture without a frame.
    RecordExport(const RecordReport& report, std::vector<std::optional<CapturedReading>> readings,
                 const ReadingJudge& judge);

    std::string json() const;
    // Byte-order mark, a header row, one row per measurement, every field quoted, CRLF ends.
    std::string rfc4180() const;

    static const std::vector<std::string>& csvHeader();

private:
    const RecordReport& report_;
    std::vector<std::optional<CapturedReading>> readings_;
    std::vector<std::optional<Verdict>> verdicts_;
};

} // namespace norvalis::cli
