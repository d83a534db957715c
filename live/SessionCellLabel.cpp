#include "live/SessionCellLabel.h"

#include "live/model/SessionTableLayout.h"

#include <QPainter>
#include <QTextLayout>


namespace norvalis {

SessionCellLabel::SessionCellLabel(QWidget* parent) : ui::Label(parent)
{
    setFont(SessionTableLayout::cellFont());
    setWordWrap(true);
}

void SessionCellLabel::paintEvent(QPaintEvent*)
{
    QTextLayout layout(text());
    const QRectF area(contentsRect());
    const double height = SessionTableLayout::layOutCellText(layout, area.width(), area.height());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Centred in the cell, as the label's alignment says.
    layout.draw(&painter, QPointF(area.left(), area.top() + std::max(0.0, (area.height() - height) / 2)));
}

} // namespace norvalis
