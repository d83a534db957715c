#pragma once

#include <QFont>
#include <QRectF>
#include <QTextOption>

class QTextLayout;

#include <array>
#include <string>

namespace norvalis {

// The session table's geometry (points, rows laid out for a width of 320) and its row height
// rule. Widget-free: the screen builds its header and rows from it.
class SessionTableLayout {
public:
    struct Column {
        int tag;            // identifies the column's label within a row (1..6)
        const char* header;
        int x;
        int width;
    };
    static constexpr std::array<Column, 6> kColumns = {{
        {1, "Data Name", 0, 50},
        {2, "Function", 51, 44},
        {3, "Parameters", 96, 61},
        {4, "Result", 158, 60},
        {5, "Date Time", 219, 50},
        {6, "Comments", 270, 50},
    }};
    // 1-point vertical rules between the columns.
    static constexpr std::array<int, 5> kRuleX = {50, 95, 157, 218, 269};
    static constexpr int kRowWidth = 320;
    static constexpr int kHeaderY = 206;
    static constexpr int kHeaderHeight = 25;
    static constexpr int kTableY = 231;
    // Space taken above the table and by the bottom button bar.
    static constexpr int kTableHeightReserve = 287;

    static constexpr float kMinRowHeight = 20.0f;
    // A row's top and bottom rules lie inside it, a point each: its text goes between them.
    static constexpr float kRulesHeight = 2.0f;
    static constexpr float kMeasureWidth = 60.0f;
    static constexpr float kMeasureMaxHeight = 300.0f;

    // The row label font ("helvetica" 8) and wrapping, used to draw the rows and to measure
    // them: at word boundaries, and a word wider than the column (the capture texts have long
    // runs without a blank) breaks anywhere, so no text runs out of its cell.
    static QFont cellFont();
    static QTextOption cellTextOption();
    // Lays out `text` in the cell font and wrapping at `width`, stopping once `maxHeight` is
    // reached; returns the height of the lines laid out. The rows draw the same layout.
    static double layOutCellText(QTextLayout& layout, double width, double maxHeight);
    // Height of a row with these parameters and result texts: the longer text (in characters;
    // the result on a tie) wrapped in 60 points and the rules, at most 300, at least 20. Needs
    // a QGuiApplication.
    static float getCellHeight(const std::string& parameters, const std::string& result);
    // The text of the two a row's height is measured by, and the height of a row for it.
    static QString measuredText(const std::string& parameters, const std::string& result);
    static float heightFor(const QString& measured);
    // A row's height for text of that laid-out height, between `minimum` and `maximum`.
    static float rowHeightFor(double textHeight, float minimum, float maximum);
    // The frame of a column's label in a row of that height: between the row's rules.
    static QRectF cellFrame(const Column& column, double rowHeight);
};

} // namespace norvalis
