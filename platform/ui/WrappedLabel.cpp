#include "platform/ui/WrappedLabel.h"

#include "platform/text/TextMeasure.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace norvalis::ui {

WrappedLabel::WrappedLabel(QWidget* parent) : Label(parent)
{
    setWordWrap(true);
}

void WrappedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text(), font());
    layout.setTextOption(option);
    const QRectF area(contentsRect());
    const double height = TextMeasure::layOut(layout, area.width(), area.height()).height();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(area);
    layout.draw(&painter, QPointF(area.left(), area.top() + std::max(0.0, (area.height() - height) / 2)));
}

} // namespace norvalis::ui
