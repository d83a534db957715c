/*
 * Tints a cell by its mark and takes the tint off when the mark goes. The cell's earlier
 * background role is kept in a dynamic property, whose presence also tells that the cell is
 * tinted.
 */
#include "platform/ui/VerdictTint.h"

#include "platform/ui/Colors.h"
#include "platform/ui/View.h"

#include <QPalette>
#include <QVariant>

namespace norvalis::ui {

QColor VerdictTint::pass()
{
    return Colors::rgb(52, 199, 89, 0.35);
}

QColor VerdictTint::fail()
{
    return Colors::rgb(255, 59, 48, 0.40);
}

namespace {
// Set on a cell while it is tinted: a reused cell without a verdict gets its own background back.
constexpr const char* kTinted = "norvalisVerdictTint";
} // namespace

void VerdictTint::apply(QWidget& cell, const std::string& mark, const std::string& rule)
{
    const bool passed = mark == "PASS";
    const bool failed = mark == "FAIL";
    if (passed || failed) {
        // Saved on the first tint only: View::setBackground sets the role to Window, so saving
        // again when PASS turns to FAIL would lose the cell's own role.
        if (!cell.property(kTinted).isValid())
            cell.setProperty(kTinted, QVariant::fromValue(static_cast<int>(cell.backgroundRole())));
        View::setBackground(cell, passed ? pass() : fail());
    } else if (cell.property(kTinted).isValid()) {
        cell.setAutoFillBackground(false);
        cell.setPalette(QPalette());
        cell.setBackgroundRole(static_cast<QPalette::ColorRole>(cell.property(kTinted).toInt()));
        // An invalid QVariant removes the property, so the next verdict saves the role afresh.
        cell.setProperty(kTinted, QVariant());
    }
    const QString description =
        passed || failed ? QString::fromStdString(rule.empty() ? mark : mark + ": " + rule) : QString();
    cell.setToolTip(description);
    cell.setAccessibleDescription(description);
}

} // namespace norvalis::ui
