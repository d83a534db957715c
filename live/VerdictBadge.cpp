/*
 * Paints a verdict as a coloured PASS or FAIL label that starts hidden. Each new verdict first
 * refreshes the description and a tooltip open under the mouse, then either hides the label or
 * sets its text and colour and shows it.
 */
#include "live/VerdictBadge.h"

#include "live/model/LiveVerdict.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/View.h"

#include <QCursor>
#include <QToolTip>

namespace norvalis {

namespace {
const QColor kPassGreen = ui::Colors::rgb(30, 150, 60);
const QColor kFailRed = ui::Colors::rgb(205, 35, 35);
} // namespace

VerdictBadge::VerdictBadge(QWidget* parent) : ui::Label(parent)
{
    ui::View::setFrame(*this, kX, kY, kWidth, kHeight);
    QFont font = ui::Fonts::named(QStringLiteral("helvetica"), 11);
    font.setBold(true);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setTextColor(Qt::white);
    setAccessibleName(QStringLiteral("Verdict"));
    hide();
}

void VerdictBadge::showVerdict(const Verdict& verdict)
{
    const QString rule = QString::fromStdString(LiveVerdict::describe(verdict));
    ui::View::setDescription(*this, rule);
    // A tooltip already open keeps the text it opened with: it would name an earlier reading.
    if (QToolTip::isVisible() && underMouse()) {
        if (rule.isEmpty() || !verdict.judged())
            QToolTip::hideText();
        else if (QToolTip::text() != rule)
            QToolTip::showText(QCursor::pos(), rule, this);
    }
    // The old text and colour stay on the hidden label; both are set again before it next shows.
    if (!verdict.judged()) {
        hide();
        return;
    }
    const bool pass = verdict.result == Verdict::Result::Pass;
    setText(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    ui::View::setBackground(*this, pass ? kPassGreen : kFailRed);
    show();
    // Puts the label above its sibling widgets, which could otherwise cover it.
    raise();
}

} // namespace norvalis
