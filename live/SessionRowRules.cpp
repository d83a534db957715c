#include "live/SessionRowRules.h"

#include "live/model/SessionTableLayout.h"
#include "platform/ui/Colors.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"

namespace norvalis {

using ui::View;

namespace {
// Tags of a row's rules (its labels are tagged 1..6 by column).
constexpr int kFirstRuleTag = 11;
constexpr int kTopRuleTag = 21;
constexpr int kBottomRuleTag = 22;
constexpr int kRuleCount = int(SessionTableLayout::kRuleX.size());
} // namespace

void SessionRowRules::add(ui::TableRow& row)
{
    for (int i = 0; i < kRuleCount; ++i)
        View::setTag(*View::filled(row, QRectF(), ui::Colors::tableRule()), kFirstRuleTag + i);
    View::setTag(*View::filled(row, QRectF(), ui::Colors::tableRule()), kTopRuleTag);
    View::setTag(*View::filled(row, QRectF(), ui::Colors::tableRule()), kBottomRuleTag);
}

void SessionRowRules::layOut(ui::TableRow& row, double height)
{
    for (int i = 0; i < kRuleCount; ++i)
        View::setFrame(*row.viewWithTag(kFirstRuleTag + i), SessionTableLayout::kRuleX[size_t(i)], 0, 1, height);
    View::setFrame(*row.viewWithTag(kTopRuleTag), 0, 0, SessionTableLayout::kRowWidth, 1);
    // The bottom rule lies on the row's last point: a row does not draw outside itself.
    View::setFrame(*row.viewWithTag(kBottomRuleTag), 0, height - 1, SessionTableLayout::kRowWidth, 1);
}

} // namespace norvalis
