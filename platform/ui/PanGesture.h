#pragma once

#include "platform/ui/Gesture.h"

#include <QPointF>

#include <functional>

namespace norvalis::ui {

// A pan (drag) recogniser on a view: once a pressed mouse has moved a few points over the view
// or its subviews the action runs with Began, then Changed per move and Ended on release.
// It only watches: the subviews still get their mouse events.
class PanGesture : public Gesture {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended };
    using Action = std::function<void(PanGesture&)>;

    PanGesture(QWidget& view, Action action);
    State state() const { return state_; }
    // Offset of the pointer from where the drag started, in points.
    QPointF translation() const { return translation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isRepeat(const QEvent& event);
    void report(State state);

    Action action_;
    State state_ = State::Possible;
    QPointF start_;
    QPointF translation_;
    bool pressed_ = false;
    // The last event handled: a propagated event reaches the filter once per widget it visits.
    int lastType_ = 0;
    quint64 lastTime_ = 0;
    QPointF lastAt_;
};

} // namespace norvalis::ui
