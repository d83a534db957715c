/*
 * Draws the focus ring, either directly through paint() or over a control through an installed
 * event filter. The filter asks for a repaint when the focus changes, and on a paint event lets
 * the control draw before adding the ring.
 */
#include "platform/ui/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace norvalis::ui {

QColor FocusFrame::color()
{
    return QColor(255, 210, 63);
}

void FocusFrame::paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-wide pen is centred on its path, so insetting by 1 keeps the whole line inside the
    // rectangle.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    painter.restore();
}

FocusFrame::FocusFrame(QWidget& control, QWidget& focusOf) : QObject(&control), control_(control), focusOf_(&focusOf)
{
    control.installEventFilter(this);
    if (&focusOf != &control)
        focusOf.installEventFilter(this);
}

void FocusFrame::install(QWidget& control, QWidget* focusOf)
{
    // The control is the filter's QObject parent and deletes it, so nothing needs to keep the
    // pointer.
    new FocusFrame(control, focusOf ? *focusOf : control);
}

// The control paints first (its event() is not filtered again); the frame goes over it.
bool FocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        control_.update();
        return false;
    }
    if (watched != &control_ || type != QEvent::Paint || !focusOf_ || !focusOf_->hasFocus())
        return false;
    static_cast<QObject&>(control_).event(event); // public as a QObject
    QPainter painter(&control_);
    paint(painter, QRectF(control_.rect()));
    // The paint event was already delivered above; returning true stops Qt from delivering it
    // again and painting over the ring.
    return true;
}

} // namespace norvalis::ui
