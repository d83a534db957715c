#pragma once

#include "history/model/RecordReport.h"
#include "storage/CaptureVerdict.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace norvalis {

// A file a record is exported as: its flag on the command line, the extension of the file named
// after the export time, and its writer. The report screen and `norvalis-cli export` name and
// write each of these files through this table.
struct ExportFormat {
    // The verdicts stored with the record's captures, by dataId.
    using Verdicts = std::map<std::int64_t, CaptureVerdict>;
    // Writes the whole file or none of it; false with the cause in `error`.
    using Writer = bool (*)(const RecordReport& report, const Verdicts& verdicts, const std::filesystem::path& path,
                            std::string* error);

    const char* flag;      // "--csv"
    const char* extension; // ".csv"
    Writer write;
    bool usesVerdicts = false; // the writer reads the verdicts (the caller need not read them otherwise)
    bool drawn = false;        // the writer draws with Qt and needs a QGuiApplication (fonts)

    // The report text in UTF-16 (CsvExport).
    static const ExportFormat& csv();
    // The one-page PDF report (ReportPdf).
    static const ExportFormat& pdf();
    // The test report with the stored verdicts, on the paper of the setting (TestReport).
    static const ExportFormat& testReport();
    // The three, in that order.
    static const std::vector<ExportFormat>& all();

    // The file named after the export time in `folder`.
    std::filesystem::path pathIn(const std::filesystem::path& folder, const std::string& exportTime) const;
};

} // namespace norvalis
