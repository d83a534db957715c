#pragma once

#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

class ServiceDao;

// The report of one record: the record, its measurements and the report text, a plain-text
// table that is the body of the CSV export and of the export mail. Values stand exactly as
// stored: no quoting or escaping, whatever they contain. Titles are separated by ten spaces,
// values by five.
class RecordReport {
public:
    static constexpr const char* kSeparator = "     ";

    // The report of `record` (none when it does not exist: the text then begins with the
    // measurement title line) and its measurements, in the order given.
    RecordReport(std::optional<RecordData> record, std::vector<MeasureData> measures);
    // Reads the record and its measurements (ascending dataId) through `dao`.
    static RecordReport load(ServiceDao& dao, std::int64_t recordId);

    // The header lines and a measurement's line, each ended by a line feed.
    static std::string recordTitle();
    static std::string recordContent(const RecordData& record);
    static std::string measureTitle();
    static std::string measureLine(const MeasureData& measure);

    const std::optional<RecordData>& record() const { return record_; }
    const std::vector<MeasureData>& measures() const { return measures_; }
    const std::string& RecordTitle() const { return recordTitle_; }
    // Empty when the record does not exist.
    const std::string& RecordContent() const { return recordContent_; }
    const std::string& MeasureTitle() const { return measureTitle_; }
    // The whole report text.
    const std::string& text() const { return text_; }

private:
    std::optional<RecordData> record_;
    std::vector<MeasureData> measures_;
    std::string recordTitle_;
    std::string recordContent_;
    std::string measureTitle_;
    std::string text_;
};

} // namespace norvalis
