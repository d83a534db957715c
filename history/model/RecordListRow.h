#pragma once

#include "storage/RecordData.h"
#include "storage/RecordVerdicts.h"

#include <cstdint>
#include <string>

namespace norvalis {

// One row of the record list, the texts its labels show (tags 1-4) and the record's id.
struct RecordListRow {
    static constexpr const char* kSamplesPrefix = "samples:  ";

    std::string projectName;
    std::string Samples; // "samples:  " and the count
    std::string Dates;   // the date with its trailing blank (endTime)
    std::string Times;   // the time of day (dates)
    std::string RecordId;
    // "FAIL" when any reading failed, "PASS" when every judged reading passed, else "".
    std::string verdictMark;

    static RecordListRow from(const RecordData& record);
    static RecordListRow from(const RecordData& record, const RecordVerdicts& verdicts);
    static std::string markOf(const RecordVerdicts& verdicts);
    // The text of a label by tag (1 project name, 2 samples, 3 date, 4 time); empty otherwise.
    const std::string& byTag(int tag) const;
    // The leading decimal digits of RecordId (0 when there are none).
    std::int64_t recordId() const;
};

} // namespace norvalis
