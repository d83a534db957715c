// The verdict badge of the live reading and the marks of failed RCD Auto rows.
#include "live/MainViewController.h"

#include "live/ReadingPanel.h"
#include "live/VerdictBadge.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace norvalis {

using ui::View;

namespace {
const QColor kFailedRowRed = ui::Colors::rgb(255, 90, 90);
} // namespace

void MainViewController::addVerdictBadge()
{
    verdictBadge_ = new VerdictBadge(this);
    View::addSubview(*this, *verdictBadge_);
    verdictBadge_->hide();
}

void MainViewController::showVerdict()
{
    if (!verdictBadge_ || shownVerdict_ == session_.verdict().verdict())
        return;
    shownVerdict_ = session_.verdict().verdict();
    verdictBadge_->showVerdict(*shownVerdict_);
    // A failed Auto step shows its trip time in red, with the rule it broke.
    for (int row = 1; row <= LiveVerdict::kRows; ++row) {
        ui::Label* tripTime = label(rcdValueLabel(row));
        const bool failed = session_.verdict().rowFailed(row);
        tripTime->setTextColor(failed ? kFailedRowRed : QColor(Qt::white));
        const QString rule = failed ? QString::fromStdString(LiveVerdict::describe(session_.verdict().row(row))) : QString();
        ui::View::setDescription(*tripTime, rule);
        readingPanel_->refresh(*tripTime);
    }
}

} // namespace norvalis
