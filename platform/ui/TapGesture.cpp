#include "platform/ui/TapGesture.h"

#include "platform/ui/View.h"

#include <QApplication>
#include <QMouseEvent>

namespace norvalis::ui {

namespace {
constexpr double tapDistance = 10.0;
} // namespace

TapGesture::TapGesture(QWidget& view, Action action)
    : QObject(&view), view_(&view), action_(std::move(action))
{
    qApp->installEventFilter(this);
}

TapGesture::~TapGesture()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// Takes the view's mouse presses and releases; a release near the press is a tap.
bool TapGesture::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!view_ || !View::isWithin(*view_, watched))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        pressed_ = mouse->button() == Qt::LeftButton;
        pressAt_ = mouse->globalPosition();
        return true;
    }
    if (type == QEvent::MouseMove)
        return pressed_;
    const bool tap = pressed_ && (mouse->globalPosition() - pressAt_).manhattanLength() <= tapDistance;
    pressed_ = false;
    if (tap) {
        location_ = view_->mapFromGlobal(mouse->globalPosition());
        Action action = action_; // the action may delete this recogniser
        action(*this);
    }
    return true;
}

} // namespace norvalis::ui
