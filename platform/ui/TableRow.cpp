#include "platform/ui/TableRow.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/WrappedLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace norvalis::ui {

namespace {
constexpr int textInset = 15;

QRect textFrame(const QWidget& row)
{
    return QRect(textInset, 0, std::max(0, row.width() - 2 * textInset), row.height());
}

// Set on a cell its row draws.
constexpr const char* kDrawnCell = "norvalisDrawnCell";

// A cell drawn by its row, as a shown label reads to assistive technology: its text, its
// description, visible while its row is.
class DrawnCellAccessible : public QAccessibleWidget {
public:
    explicit DrawnCellAccessible(QWidget* cell) : QAccessibleWidget(cell, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const WrappedLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        const QWidget* row = widget()->parentWidget();
        shown.invisible = !row || !row->isVisible();
        return shown;
    }
};

QAccessibleInterface* drawnCellAccessible(const QString&, QObject* object)
{
    auto* cell = qobject_cast<WrappedLabel*>(object);
    return cell && cell->property(kDrawnCell).toBool() ? new DrawnCellAccessible(cell) : nullptr;
}
} // namespace

TableRow::TableRow(const QString& identifier, QWidget* parent)
    : QWidget(parent), identifier_(identifier)
{
}

QWidget* TableRow::viewWithTag(int tag) const
{
    return View::viewWithTag(*this, tag);
}

void TableRow::setSelectionStyle(SelectionStyle style)
{
    selectionStyle_ = style;
    applyHighlight();
}

void TableRow::setHighlighted(bool on)
{
    highlighted_ = on;
    applyHighlight();
}

Label* TableRow::textLabel()
{
    if (!textLabel_) {
        textLabel_ = new Label(this);
        textLabel_->setGeometry(textFrame(*this));
        textLabel_->show();
    }
    return textLabel_;
}

void TableRow::setRules(std::vector<QRect> rules, const QColor& color)
{
    if (rules == rules_ && color == ruleColor_)
        return;
    rules_ = std::move(rules);
    ruleColor_ = color;
    update();
}

void TableRow::drawCell(WrappedLabel& cell)
{
    static const bool installed = [] {
        QAccessible::installFactory(drawnCellAccessible);
        return true;
    }();
    (void)installed;
    if (cell.parentWidget() != this)
        cell.setParent(this);
    cell.setProperty(kDrawnCell, true);
    // An interface made before the cell was drawn by the row (by a change told to assistive
    // technology) is made again by the factory above.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(&cell);
    if (known && !dynamic_cast<DrawnCellAccessible*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    cell.hide();
    cells_.emplace_back(&cell);
    update();
}

// A drawn cell's tool tip shows over the cell, as a shown label's does.
bool TableRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const QPointer<WrappedLabel>& cell : cells_) {
            if (cell && cell->geometry().contains(help->pos()) && !cell->toolTip().isEmpty()) {
                QToolTip::showText(help->globalPos(), cell->toolTip(), this, cell->geometry());
                return true;
            }
        }
    }
    return QWidget::event(event);
}

// Each rule is filled where it needs painting, rectangle by rectangle, as the background of a
// filled subview is; then the drawn cells.
void TableRow::paintEvent(QPaintEvent* event)
{
    if (rules_.empty() && cells_.empty())
        return;
    QPainter painter(this);
    const QBrush brush(ruleColor_);
    const QRegion& region = event->region();
    for (const QRect& rule : rules_) {
        // A region of one rectangle (the row scrolled, or shown) is cut without region arithmetic.
        if (region.rectCount() == 1) {
            const QRect part = region.boundingRect() & rule;
            if (!part.isEmpty())
                painter.fillRect(part, brush);
            continue;
        }
        for (const QRect& part : region & rule)
            painter.fillRect(part, brush);
    }
    for (const QPointer<WrappedLabel>& cell : cells_) {
        if (cell)
            paintCell(painter, *cell, region);
    }
}

// As Qt paints a shown label: the background of a filled view where it needs painting, then
// the label's paint event, clipped to the region (here by the row's own clip).
void TableRow::paintCell(QPainter& painter, WrappedLabel& cell, const QRegion& region)
{
    if (!region.intersects(cell.geometry()) || cell.paintsNothing())
        return;
    const QPointF at(cell.pos());
    painter.translate(at);
    if (cell.autoFillBackground()) {
        const QBrush background = cell.palette().brush(cell.backgroundRole());
        for (const QRect& part : (region & cell.geometry()).translated(-cell.pos()))
            painter.fillRect(part, background);
    }
    cell.paintContents(painter);
    // Back to the row's coordinates, without the cell's clip (the pen is set by each cell).
    painter.setClipping(false);
    painter.translate(-at);
}

void TableRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (textLabel_)
        textLabel_->setGeometry(textFrame(*this));
    if (highlight_)
        highlight_->setGeometry(rect());
}

// A translucent grey layer over the row's content while highlighted (Gray style only).
void TableRow::applyHighlight()
{
    const bool shown = highlighted_ && selectionStyle_ == SelectionStyle::Gray;
    if (!shown) {
        if (highlight_)
            highlight_->hide();
        return;
    }
    if (!highlight_) {
        highlight_ = new QWidget(this);
        View::setBackground(*highlight_, Colors::white(0.6, 0.5));
        View::setUserInteractionEnabled(*highlight_, false);
    }
    highlight_->setGeometry(rect());
    highlight_->show();
    highlight_->raise();
}

} // namespace norvalis::ui
