/*
 * Encodes report text for the CSV file and formats the time used in export names; write hands the
 * complete output of bytes to WholeFile in one call.
 */
#include "history/model/CsvExport.h"

#include "platform/WholeFile.h"

#include <QString>

namespace norvalis {

std::string CsvExport::bytes(const std::string& text)
{
    const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string out = "\xFF\xFE";
    out.reserve(2 + static_cast<size_t>(utf16.size()) * 2);
    for (const QChar unit : utf16) {
        // The low byte goes first: "A" (0041) becomes 41 00. A character above U+FFFF is two units
        // and takes four bytes.
        const char16_t code = unit.unicode();
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

bool CsvExport::write(const std::filesystem::path& path, const std::string& text, std::string* error)
{
    return WholeFile::write(path, bytes(text), error);
}

std::string CsvExport::exportTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
}

std::string CsvExport::getExportTime()
{
    return exportTime(QDateTime::currentDateTime());
}

} // namespace norvalis
