#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace norvalis::ui {

// A modal layer over the whole window (alerts, button menus): it dims what lies below, takes
// every mouse event outside its box and stays in front of presented screens. Owned by the
// window; close() hides it and deletes it later.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // The front-most showing overlay of that kind (Alert::staticMetaObject, ...), or nullptr.
    static Overlay* front(const QMetaObject& kind = Overlay::staticMetaObject);
    void close();
    // What Escape does: the alert's "OK", the menu's cancel button.
    virtual void cancel() = 0;

protected:
    Overlay();
    // The box holding the overlay's content, laid out by the subclass.
    QFrame& box() { return *box_; }
    // A flat button in the box: blue title, 44 points high, bold for the main choice.
    QPushButton* boxButton(const QString& title, bool bold);
    // Places the box: centred (alerts) or at the bottom (menus).
    enum class Placement { Centre, Bottom };
    void setPlacement(Placement placement);
    // Shows the overlay in front with the keyboard on `focused` (a box button); the control
    // that had the keyboard gets it back when the overlay hides.
    void appear(QWidget* focused = nullptr);

    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape cancels; Enter and Return press the box button that has the keyboard.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeBox();

    QFrame* box_;
    QPointer<QWidget> focusBefore_;
    Placement placement_ = Placement::Centre;
};

} // namespace norvalis::ui
