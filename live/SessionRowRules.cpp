#include "live/SessionRowRules.h"

#include "live/model/SessionTableLayout.h"
#include "platform/ui/Colors.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"

namespace norvalis {

using ui::View;

void SessionRowRules::layOut(ui::TableRow& row, double height)
{
    std::vector<QRect> rules;
    for (const int x : SessionTableLayout::kRuleX)
        rules.push_back(View::rectFor(QRectF(x, 0, 1, height)));
    rules.push_back(View::rectFor(QRectF(0, 0, SessionTableLayout::kRowWidth, 1)));
    // The bottom rule lies on the row's last point: a row does not draw outside itself.
    rules.push_back(View::rectFor(QRectF(0, height - 1, SessionTableLayout::kRowWidth, 1)));
    row.setRules(std::move(rules), ui::Colors::tableRule());
}

} // namespace norvalis
