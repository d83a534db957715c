#pragma once

#include "platform/ui/Gesture.h"

#include <QPointF>

#include <functional>

namespace norvalis::ui {

// A tap recogniser on a view: a press and release within a few points anywhere on the view or
// its subviews runs the action. While it is attached the view's subviews get no mouse presses
// (the tap takes them).
class TapGesture : public Gesture {
    Q_OBJECT
public:
    using Action = std::function<void(TapGesture&)>;

    TapGesture(QWidget& view, Action action);
    // Where the last tap was, in the view's coordinates.
    QPointF location() const { return location_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Action action_;
    QPointF pressAt_;
    QPointF location_;
    bool pressed_ = false;
};

} // namespace norvalis::ui
