#pragma once

#include <functional>
#include <string>

namespace norvalis {

struct CaptureVerdict;
class SessionCellLabel;

namespace ui {
class Label;
class Table;
class TableRow;
} // namespace ui

// A row of the session table's six columns, as the live session table and a record's report
// table both draw it: a cell label for each column (tagged 1..6, centred and wrapped in the cell
// font), the grey rules, no selection shading, and the result cell tinted by its verdict. The
// row draws its cells and rules itself (TableRow::drawCell): a row is one view to paint.
class SessionRow {
public:
    // The text a row shows in the column of this tag.
    using TextOf = std::function<std::string(int tag)>;

    // A row of `table` that went out of view, or nullptr.
    static ui::TableRow* reused(ui::Table& table);
    // A new row with its cell labels and rules.
    static ui::TableRow* make();
    // Styles one cell label of a row (centred, tagged, wrapped, the cell font) and adds it as a
    // cell the row draws.
    static void setTableCell(SessionCellLabel& label, ui::TableRow& row, int tag);
    // Lays the row out at this height with its columns' texts and the result's verdict.
    static void show(ui::TableRow& row, double height, const TextOf& textOf, const CaptureVerdict& verdict);
};

} // namespace norvalis
