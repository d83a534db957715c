#pragma once

#include "cli/CapturedReading.h"
#include "history/model/RecordReport.h"
#include "storage/CaptureVerdict.h"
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
    // readings[i] and stored[i] belong to report.measures()[i]; nothing for a capture without a
    // frame, or without a stored verdict. With `rejudge`, each reading with a frame is also judged
    // under its settings, beside the stored verdict.
    RecordExport(const RecordReport& report, std::vector<std::optional<CapturedReading>> readings,
                 std::vector<std::optional<CaptureVerdict>> stored, const std::optional<ReadingJudge>& rejudge);

    std::string json() const;
    // Byte-order mark, a header row, one row per measurement, every field quoted, CRLF ends.
    std::string rfc4180() const;

    // The header row; with the rejudged verdict's columns after the stored one's.
    static std::vector<std::string> csvHeader(bool rejudged = false);

private:
    const RecordReport& report_;
    std::vector<std::optional<CapturedReading>> readings_;
    std::vector<std::optional<CaptureVerdict>> stored_;
    std::optional<std::vector<std::optional<Verdict>>> rejudged_;
};

} // namespace norvalis::cli
