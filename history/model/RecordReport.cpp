/*
 * Builds the report text once, in the constructor: a title and a content line for the record, then
 * a measurement title and one line per measurement. load fetches the record and its measurements
 * by id and passes them to that constructor. Title lines put the separator twice between fields,
 * content lines once.
 */
#include "history/model/RecordReport.h"

#include "storage/ServiceDao.h"

#include <initializer_list>
#include <utility>

namespace norvalis {

namespace {

// The fields joined by `separator`, ended by a line feed.
std::string line(std::initializer_list<std::string> fields, const std::string& separator)
{
    std::string out;
    // A flag is needed because out is still empty after an empty first field: "" and "b" joined by
    // "," must give ",b".
    bool first = true;
    for (const std::string& field : fields) {
        if (!first)
            out += separator;
        first = false;
        out += field;
    }
    out += '\n';
    return out;
}

std::string titleSeparator()
{
    return std::string(RecordReport::kSeparator) + RecordReport::kSeparator;
}

} // namespace

RecordReport::RecordReport(std::optional<RecordData> record, std::vector<MeasureData> measures)
    : record_(std::move(record)), measures_(std::move(measures)), recordTitle_(recordTitle()),
      measureTitle_(measureTitle())
{
    // Without a record the text begins at the measurement title and recordContent_ stays empty.
    if (record_) {
        recordContent_ = recordContent(*record_);
        text_ = recordTitle_ + recordContent_;
    }
    text_ += measureTitle_;
    for (const MeasureData& measure : measures_)
        text_ += measureLine(measure);
}

RecordReport RecordReport::load(ServiceDao& dao, std::int64_t recordId)
{
    std::optional<RecordData> record;
    std::vector<RecordData> found = dao.findRecordofId(recordId);
    if (!found.empty())
        record = std::move(found.front());
    return RecordReport(std::move(record), dao.findMeasureofId(recordId));
}

std::string RecordReport::recordTitle()
{
    return line({"Name", "Company", "Address", "Operator", "Date", "Serial_Number", "Samples"}, titleSeparator());
}

std::string RecordReport::recordContent(const RecordData& record)
{
    // The order must match the columns of recordTitle; "Date" is filled from startTime().
    return line({record.projectName(), record.company(), record.addres(), record.operators(), record.startTime(),
                 record.serial(), std::to_string(record.samples())},
                kSeparator);
}

std::string RecordReport::measureTitle()
{
    return line({"NO", "Data Name", "Function", "Parameters", "Result", "Date Time"}, titleSeparator());
}

std::string RecordReport::measureLine(const MeasureData& measure)
{
    // The "NO" column shows the stored dataId, not a running count within the report.
    return line({std::to_string(measure.dataId()), measure.dataName(), measure.function(), measure.parameters(),
                 measure.result(), measure.dateTime()},
                kSeparator);
}

} // namespace norvalis
