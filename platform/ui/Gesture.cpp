/*
 * Installs an application-wide event filter for as long as the recogniser lives, and tells
 * subclasses which events reaching that filter are mouse events for their view or its subviews.
 */
#include "platform/ui/Gesture.h"

#include "platform/ui/View.h"

#include <QApplication>
#include <QEvent>

namespace norvalis::ui {

Gesture::Gesture(QWidget& view) : QObject(&view), view_(&view)
{
    qApp->installEventFilter(this);
}

Gesture::~Gesture()
{
    // qApp is null once the application object is gone, which a recogniser may outlive.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool Gesture::concernsView(QObject* watched, const QEvent& event) const
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return view_ && View::isWithin(*view_, watched);
    default:
        return false;
    }
}

} // namespace norvalis::ui
