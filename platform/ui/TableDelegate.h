#pragma once

namespace norvalis::ui {

class Table;

// Row heights and selections of a table. A delegate (or data source) that also implements
// TableEditing offers swipe-to-delete.
class TableDelegate {
public:
    virtual ~TableDelegate() = default;
    // Height in points; the default is the table's rowHeight().
    virtual float heightForRow(Table& table, int row);
    virtual void didSelectRow(Table& table, int row);
};

} // namespace norvalis::ui
