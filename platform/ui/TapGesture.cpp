#include "platform/ui/TapGesture.h"

#include <QMouseEvent>

namespace norvalis::ui {

namespace {
constexpr double tapDistance = 10.0;
} // namespace

TapGesture::TapGesture(QWidget& view, Action action) : Gesture(view), action_(std::move(action)) {}

// Takes the view's mouse presses and releases; a release near the press is a tap.
bool TapGesture::eventFilter(QObject* watched, QEvent* event)
{
    if (!concernsView(watched, *event))
        return false;
    const QEvent::Type type = event->type();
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
        location_ = view()->mapFromGlobal(mouse->globalPosition());
        Action action = action_; // the action may delete this recogniser
        action(*this);
    }
    return true;
}

} // namespace norvalis::ui
