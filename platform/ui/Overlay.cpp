/*
 * Covers the window with a translucent widget and places one opaque box on it. A subclass fills
 * box(), picks a placement and calls appear(), which sizes the layer, brings it to the front and
 * moves the keyboard into it. Closing goes through hideEvent(), where the keyboard is handed back,
 * and the object is deleted later, so a button of the box may call close() from its own click.
 */
#include "platform/ui/Overlay.h"

#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>

namespace norvalis::ui {

namespace {
constexpr int boxWidth = 270;
constexpr int sideMargin = 10;
constexpr int buttonHeight = 44;
} // namespace

Overlay::Overlay() : QWidget(&Window::instance()), box_(new QFrame(this))
{
    QPalette dim = palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 100));
    setPalette(dim);
    setAutoFillBackground(true);
    QPalette face = box_->palette();
    face.setColor(QPalette::Window, QColor(244, 244, 244));
    face.setColor(QPalette::WindowText, Qt::black);
    box_->setPalette(face);
    box_->setAutoFillBackground(true);
    // An explicit hide keeps Qt from showing the overlay together with the window before appear()
    // is called.
    hide();
}

Overlay* Overlay::front(const QMetaObject& kind)
{
    if (!Window::exists())
        return nullptr;
    const auto overlays = Window::instance().findChildren<Overlay*>(Qt::FindDirectChildrenOnly);
    // Qt keeps child widgets in stacking order, and raise() moves one to the end of the list, so
    // the search runs backwards.
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->metaObject()->inherits(&kind))
            return *it;
    }
    return nullptr;
}

QPushButton* Overlay::boxButton(const QString& title, bool bold)
{
    auto* button = new QPushButton(title, box_);
    button->setFlat(true);
    // Tab moves between the box's buttons, within the overlay only (see Window).
    button->setFocusPolicy(Qt::StrongFocus);
    FocusFrame::install(*button);
    button->setMinimumHeight(buttonHeight);
    button->setFont(bold ? Fonts::boldSystem(17) : Fonts::system(17));
    QPalette blue = button->palette();
    blue.setColor(QPalette::ButtonText, Colors::rgb(0, 122, 255));
    button->setPalette(blue);
    return button;
}

void Overlay::close()
{
    hide();
    deleteLater();
}

void Overlay::setPlacement(Placement placement)
{
    placement_ = placement;
    placeBox();
}

void Overlay::appear(QWidget* focused)
{
    QWidget* before = QApplication::focusWidget();
    // A control inside this overlay is not remembered, so a repeated appear() from the box keeps
    // the outside control to go back to.
    if (before && !isAncestorOf(before))
        focusBefore_ = before;
    setGeometry(parentWidget()->rect());
    placeBox();
    show();
    raise();
    // The keyboard must never stay on a control below: Enter would press it behind the box.
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void Overlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Cleared as it is read, so one appear() gives the keyboard back at most once. The pointer is
    // null if the control was deleted meanwhile. This overlay already counts as hidden, so front()
    // finds only others, and while one of them shows the focus is left alone.
    QPointer<QWidget> before = std::exchange(focusBefore_, nullptr);
    if (before && before->isVisible() && before->isEnabled() && !front())
        before->setFocus(Qt::OtherFocusReason);
}

void Overlay::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        cancel();
        return;
    }
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focused && box_->isAncestorOf(focused)) {
        // A held key's repeats are swallowed without a click, so holding Enter presses the button
        // once at most.
        if (!event->isAutoRepeat())
            focused->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Overlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBox();
}

// Centred boxes are at most 270 points wide; bottom boxes span the width less a margin.
void Overlay::placeBox()
{
    // In a window 320 points wide a centred box gets min(270, 300) = 270 points at x = 25, a
    // bottom box 300 at x = 10.
    const int width = placement_ == Placement::Centre
                          ? std::min(boxWidth, this->width() - 2 * sideMargin)
                          : this->width() - 2 * sideMargin;
    const QLayout* layout = box_->layout();
    int height = box_->sizeHint().height();
    // Wrapped text needs more height in a narrower box, which the plain size hint does not take
    // into account.
    if (layout && layout->hasHeightForWidth())
        height = layout->totalHeightForWidth(width);
    const int x = (this->width() - width) / 2;
    const int y = placement_ == Placement::Centre ? (this->height() - height) / 2
                                                  : this->height() - height - sideMargin;
    box_->setGeometry(x, y, width, height);
}

} // namespace norvalis::ui
