/*
 * Builds and fills the rows of a session table. A caller tries reused() first, falls back on
 * make(), and passes either row to show(), which sets all that differs between rows. Nothing is
 * kept here between calls: the labels live in the row and are found again by their column tags.
 */
#include "live/SessionRow.h"

#include "live/SessionCellLabel.h"
#include "live/SessionRowRules.h"
#include "live/model/SessionTableLayout.h"
#include "live/model/StoredVerdict.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/View.h"

namespace norvalis {

using ui::View;

namespace {
// reused() and make() must use the same identifier, or rows would never be found for reuse.
constexpr const char* kCellIdentifier = "Cell";
constexpr int kResultTag = 4;
} // namespace

ui::TableRow* SessionRow::reused(ui::Table& table)
{
    return table.dequeueReusableRow(QString::fromLatin1(kCellIdentifier));
}

ui::TableRow* SessionRow::make()
{
    auto* row = new ui::TableRow(QString::fromLatin1(kCellIdentifier));
    for (const auto& column : SessionTableLayout::kColumns)
        setTableCell(*new SessionCellLabel(row), *row, column.tag);
    row->setSelectionStyle(ui::TableRow::SelectionStyle::None);
    return row;
}

void SessionRow::setTableCell(SessionCellLabel& label, ui::TableRow& row, int tag)
{
    label.setAlignment(Qt::AlignCenter);
    View::setTag(label, tag);
    label.setWordWrap(true);
    label.setFont(SessionTableLayout::cellFont());
    row.drawCell(label);
}

// Expects a row from make(), as each column's label is looked up by tag and used unchecked.
void SessionRow::show(ui::TableRow& row, double height, const TextOf& textOf, const CaptureVerdict& verdict)
{
    for (const auto& column : SessionTableLayout::kColumns) {
        auto* label = static_cast<ui::Label*>(row.viewWithTag(column.tag));
        View::setFrame(*label, SessionTableLayout::cellFrame(column, height));
        label->setText(QString::fromStdString(textOf(column.tag)));
    }
    ui::VerdictTint::apply(*row.viewWithTag(kResultTag), StoredVerdict::mark(verdict), StoredVerdict::describe(verdict));
    SessionRowRules::layOut(row, height);
    // The row draws its cells: their new texts and tint show when it paints again.
    row.update();
}

} // namespace norvalis
