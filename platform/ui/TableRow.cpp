#include "platform/ui/TableRow.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPaintEvent>
#include <QPainter>

namespace norvalis::ui {

namespace {
constexpr int textInset = 15;

QRect textFrame(const QWidget& row)
{
    return QRect(textInset, 0, std::max(0, row.width() - 2 * textInset), row.height());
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

// Each rule is filled where it needs painting, rectangle by rectangle, as the background of a
// filled subview is.
void TableRow::paintEvent(QPaintEvent* event)
{
    if (rules_.empty())
        return;
    QPainter painter(this);
    const QBrush brush(ruleColor_);
    for (const QRect& rule : rules_) {
        for (const QRect& part : event->region() & rule)
            painter.fillRect(part, brush);
    }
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
