#pragma once

namespace norvalis {

namespace ui {
class TableRow;
}

// The grey rules of a session-table row (one between each pair of columns, one above, one below),
// shared by the live session table and a record's report table, which draw their rows alike.
class SessionRowRules {
public:
    // Gives the row its rules for a row of this height (the row draws them itself).
    static void layOut(ui::TableRow& row, double height);
};

} // namespace norvalis
