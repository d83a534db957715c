#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace norvalis {

class MeasureData;
class RecordReport;

// The one-page PDF report of a record: a bordered page 612 points wide with the record title,
// the record line, the measurement title and one row per measurement, each under a rule.
// Coordinates are points from the top left; a text's position is the top left of its line.
// Widget-free: the report screen and norvalis-cli draw the same file.
class ReportPdf {
public:
    static constexpr int kPageWidth = 612;
    static constexpr int kFullPageHeight = 792;  // pages of fewer than kRowsForOwnHeight rows
    static constexpr int kRowsForOwnHeight = 20;
    static constexpr int kLineWidth = 166;       // units per line; the record line by display width
    // PDF readers refuse taller pages: a report that would be taller goes on over further pages
    // of the same width, none taller.
    static constexpr int kMaxPageHeight = 14400;

    // A page of the document: the rows it shows and its height.
    struct Page {
        std::size_t firstRow;
        std::size_t endRow;
        int height;
    };

    // The texts of a record's report: its three header lines and a row per measurement.
    static ReportPdf of(const RecordReport& report);
    // A measurement's row: its report line without the line feed.
    static QString rowText(const std::string& measureLine);

    QString recordTitle;   // the report's first line (its line feed draws nothing)
    QString recordContent; // the record line
    QString measureTitle;
    std::vector<QString> rows; // one row text per measurement

    // H: 792 for fewer than 20 rows, else getPDFHeight().
    int pageHeight() const;
    // One page of pageHeight() while that is at most kMaxPageHeight; else pages of
    // kMaxPageHeight filled with whole rows, the last as high as its rows need.
    std::vector<Page> pages() const;
    // 120, plus 30 per row longer than kLineWidth units and 20 per other row.
    int getPDFHeight() const;

    // Where the record line goes on to a second line: the index of the unit with which its
    // display width (2 for a unit of a character of 3 UTF-8 bytes, else 1) becomes exactly 166,
    // moved back before a surrogate pair it would cut; -1 when it never is exactly 166.
    static qsizetype recordContentSplit(const QString& text);
    // Where a row goes on to a second line: -1 when it has at most 166 units, else 166, or 165
    // when unit 166 would be the first of a surrogate pair.
    static qsizetype rowSplit(const QString& text);

    // The whole document; empty when Qt could not draw it.
    QByteArray document() const;
    // Writes the document to `path` whole or not at all (see WholeFile); false with the cause
    // in `error` otherwise.
    bool write(const std::filesystem::path& path, std::string* error = nullptr) const;
};

} // namespace norvalis
