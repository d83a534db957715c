#pragma once

namespace norvalis::ui {

class Table;

// Answering the delete commit: a table whose delegate or data source implements this offers
// swipe-to-delete on every row (a drag to the left shows a "Delete" button; tapping it calls
// commitDelete). The implementer removes the row from its data, then calls Table::deleteRow
// or Table::reloadData.
class TableEditing {
public:
    virtual ~TableEditing() = default;
    virtual void commitDelete(Table& table, int row) = 0;
};

} // namespace norvalis::ui
