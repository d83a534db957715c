/*
 * Turns a stored record, with its verdict counts when given, into the texts of one list row, which
 * are then fetched by label tag.
 */
#include "history/model/RecordListRow.h"

#include "frame/NumberText.h"

namespace norvalis {

RecordListRow RecordListRow::from(const RecordData& record)
{
    return RecordListRow{
        .projectName = record.projectName(),
        .Samples = kSamplesPrefix + std::to_string(record.samples()),
        .Dates = record.endTime(),
        .Times = record.dates(),
        .RecordId = std::to_string(record.recordId()),
        .verdictMark = {},
    };
}

RecordListRow RecordListRow::from(const RecordData& record, const RecordVerdicts& verdicts)
{
    RecordListRow row = from(record);
    row.verdictMark = markOf(verdicts);
    return row;
}

std::string RecordListRow::markOf(const RecordVerdicts& verdicts)
{
    // One failure outweighs the passes: 1 failed and 9 passed gives "FAIL". With both counts 0 the
    // mark stays empty.
    if (verdicts.failed > 0)
        return "FAIL";
    return verdicts.passed > 0 ? "PASS" : "";
}

const std::string& RecordListRow::byTag(int tag) const
{
    // Static because byTag returns a reference; a plain local would be destroyed before the caller
    // could read it.
    static const std::string none;
    switch (tag) {
    case 1:
        return projectName;
    case 2:
        return Samples;
    case 3:
        return Dates;
    case 4:
        return Times;
    default:
        return none;
    }
}

std::int64_t RecordListRow::recordId() const
{
    return NumberText::leading<std::int64_t>(RecordId).value_or(0);
}

} // namespace norvalis
