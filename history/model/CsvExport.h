#pragma once

#include <QDateTime>

#include <filesystem>
#include <string>

namespace norvalis {

// The CSV export of a report: the report text in UTF-16 little-endian after the byte-order
// mark FF FE (ExportFormat::csv() names the file).
class CsvExport {
public:
    // The bytes of the file for a UTF-8 report text (an invalid sequence becomes U+FFFD).
    static std::string bytes(const std::string& text);
    // Writes the file of `text` whole, or nothing (see WholeFile); false with the cause in `error`.
    static bool write(const std::filesystem::path& path, const std::string& text, std::string* error = nullptr);
    // Local time as 14 digits, "yyyyMMddHHmmss": the name of an export.
    static std::string getExportTime();
    static std::string exportTime(const QDateTime& time);
};

} // namespace norvalis
