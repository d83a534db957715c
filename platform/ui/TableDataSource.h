#pragma once

namespace norvalis::ui {

class Table;
class TableRow;

// What a table shows: one section of rows. rowAt() is asked only for rows coming into view;
// it returns a row dequeued from the table (Table::dequeueReusableRow) or a new one, which the
// table then owns. A null row leaves the place empty.
class TableDataSource {
public:
    virtual ~TableDataSource() = default;
    virtual int numberOfRows(Table& table) = 0;
    virtual TableRow* rowAt(Table& table, int row) = 0;
};

} // namespace norvalis::ui
