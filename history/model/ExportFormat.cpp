/*
 * Holds the table of export formats, in which writers for different files share one signature, so
 * a caller can pick an entry and call its write pointer without knowing the format.
 */
#include "history/model/ExportFormat.h"

#include "history/model/CsvExport.h"
#include "history/model/ReportPdf.h"
#include "history/model/TestReport.h"

namespace norvalis {

namespace {

// The verdicts parameter is unnamed because it is there only to fit the Writer type.
bool writeCsv(const RecordReport& report, const ExportFormat::Verdicts&, const std::filesystem::path& path,
              std::string* error)
{
    return CsvExport::write(path, report.text(), error);
}

bool writePdf(const RecordReport& report, const ExportFormat::Verdicts&, const std::filesystem::path& path,
              std::string* error)
{
    return ReportPdf::of(report).write(path, error);
}

bool writeTestReport(const RecordReport& report, const ExportFormat::Verdicts& verdicts,
                     const std::filesystem::path& path, std::string* error)
{
    return TestReport(report.record(), report.measures(), verdicts, TestReport::paperSetting()).write(path, error);
}

} // namespace

const std::vector<ExportFormat>& ExportFormat::all()
{
    // csv(), pdf() and testReport() select entries by position, so reordering this list would
    // silently change what they return.
    static const std::vector<ExportFormat> formats = {
        {"--csv", ".csv", &writeCsv},
        {"--pdf", ".pdf", &writePdf, false, true},
        {"--report", ".pdf", &writeTestReport, true, true},
    };
    return formats;
}

const ExportFormat& ExportFormat::csv()
{
    return all()[0];
}

const ExportFormat& ExportFormat::pdf()
{
    return all()[1];
}

const ExportFormat& ExportFormat::testReport()
{
    return all()[2];
}

std::filesystem::path ExportFormat::pathIn(const std::filesystem::path& folder, const std::string& exportTime) const
{
    // Both PDF entries have the same extension, so they give the same path for the same folder and
    // export time.
    return folder / (exportTime + extension);
}

} // namespace norvalis
