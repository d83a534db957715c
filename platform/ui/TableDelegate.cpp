/*
 * Supplies the defaults: the table's own row height, and no reaction to selections.
 */
#include "platform/ui/TableDelegate.h"

#include "platform/ui/Table.h"

namespace norvalis::ui {

float TableDelegate::heightForRow(Table& table, int)
{
    return table.rowHeight();
}

void TableDelegate::didSelectRow(Table&, int) {}

} // namespace norvalis::ui
