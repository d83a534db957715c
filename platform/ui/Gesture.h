#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace norvalis::ui {

// What the recognisers share: a view whose mouse events (its own and its subviews') they see
// first, through an application event filter. A recogniser belongs to its view (deleted with
// it); delete it earlier to detach it.
class Gesture : public QObject {
    Q_OBJECT
public:
    ~Gesture() override;

    QWidget* view() const { return view_; }

protected:
    explicit Gesture(QWidget& view);
    // Whether the event is a mouse event for the view or one of its subviews.
    bool concernsView(QObject* watched, const QEvent& event) const;

private:
    QPointer<QWidget> view_;
};

} // namespace norvalis::ui
