/*
 * Builds a table on a given screen and connects its data source and delegate before adding it to
 * the view.
 */
#include "history/PaperTable.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Table.h"
#include "platform/ui/View.h"

namespace norvalis {

const QColor PaperTable::kPaper = ui::Colors::rgb(244, 247, 251);

ui::Table* PaperTable::add(QWidget& screen, const QRectF& frame, ui::TableDataSource* source,
                           ui::TableDelegate* delegate)
{
    // The screen is the parent and owns the table.
    auto* table = new ui::Table(&screen);
    ui::View::setFrame(*table, frame);
    table->setDataSource(source);
    table->setDelegate(delegate);
    ui::View::setBackground(*table, kPaper);
    ui::View::addSubview(screen, *table);
    return table;
}

} // namespace norvalis
