/*
 * Follows the left button from press to release through an event filter. A press resets the state
 * and start point, moves update the translation, and report() hands each new state to the action.
 * The filter returns false on every path, so events travel on.
 */
#include "platform/ui/PanGesture.h"

#include <QMouseEvent>

namespace norvalis::ui {

namespace {
constexpr double panDistance = 10.0;
} // namespace

PanGesture::PanGesture(QWidget& view, Action action) : Gesture(view), action_(std::move(action)) {}

bool PanGesture::isRepeat(const QEvent& event)
{
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    // Without this check one move passed up from a subview to its parent would report Began and
    // then Changed.
    const bool repeat = lastType_ == event.type() && lastTime_ == mouse.timestamp()
                        && lastAt_ == mouse.globalPosition();
    lastType_ = event.type();
    lastTime_ = mouse.timestamp();
    lastAt_ = mouse.globalPosition();
    return repeat;
}

void PanGesture::report(State state)
{
    state_ = state;
    Action action = action_; // the action may delete this recogniser
    action(*this);
}

// Watches the view's mouse events and never takes them.
bool PanGesture::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The order matters: isRepeat() casts to a mouse event unchecked.
    if (!concernsView(watched, *event) || isRepeat(*event))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        pressed_ = mouse->button() == Qt::LeftButton;
        start_ = mouse->globalPosition();
        translation_ = QPointF();
        state_ = State::Possible;
        return false;
    }
    if (!pressed_)
        return false;
    translation_ = mouse->globalPosition() - start_;
    if (type == QEvent::MouseButtonRelease) {
        pressed_ = false;
        if (state_ != State::Possible)
            report(State::Ended);
        return false;
    }
    // The distance is |x| + |y|: a move by (6, 4) gives 10 and is not enough, (6, 5) gives 11 and
    // begins.
    if (state_ == State::Possible && translation_.manhattanLength() > panDistance)
        report(State::Began);
    else if (state_ != State::Possible)
        report(State::Changed);
    return false;
}

} // namespace norvalis::ui
