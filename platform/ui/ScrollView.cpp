/*
 * Holds one content widget whose size the caller sets, so it is not fitted to the area. Offset and
 * scrollability are read from the vertical scroll bar, which QScrollArea adjusts to the content's
 * size.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/View.h"

#include <QScrollBar>

#include <cmath>

namespace norvalis::ui {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent), content_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    View::setBackground(*this, Qt::NoBrush);
    View::setBackground(*viewport(), Qt::NoBrush);
    View::setBackground(*content_, Qt::NoBrush);
    setWidget(content_);
}

void ScrollView::setContentSize(QSizeF size)
{
    // Rounded up so a fractional size is not cut off: 100.2 becomes 101.
    content_->resize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSizeF ScrollView::contentSize() const
{
    return QSizeF(content_->size());
}

int ScrollView::contentOffset() const
{
    return verticalScrollBar()->value();
}

bool ScrollView::canScroll() const
{
    return verticalScrollBar()->maximum() > 0;
}

} // namespace norvalis::ui
