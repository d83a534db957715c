#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace norvalis::ui {

// A tap recogniser on a view: a press and release within a few points anywhere on the view or
// its subviews runs the action. While it is attached the view's subviews get no mouse presses
// (the tap takes them). It belongs to the view (deleted with it); delete it to detach.
class TapGesture : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(TapGesture&)>;

    TapGesture(QWidget& view, Action action);
    ~TapGesture() override;

    QWidget* view() const { return view_; }
    // Where the last tap was, in the view's coordinates.
    QPointF location() const { return location_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    Action action_;
    QPointF pressAt_;
    QPointF location_;
    bool pressed_ = false;
};

} // namespace norvalis::ui
