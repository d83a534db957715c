#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;

namespace norvalis::ui {

// The keyboard focus made visible alike on every control: a yellow rounded frame inside the
// control's edge (or around a part of it, as a table's focused row).
class FocusFrame : public QObject {
    Q_OBJECT
public:
    static QColor color();
    // Draws the frame inside `rect`.
    static void paint(QPainter& painter, const QRectF& rect);
    // Draws the frame over `control` after it has painted itself, while it (or `focusOf`, as
    // a scroll area for its viewport) has the focus; for Qt's own controls.
    static void install(QWidget& control, QWidget* focusOf = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusFrame(QWidget& control, QWidget& focusOf);

    QWidget& control_;
    QPointer<QWidget> focusOf_;
};

} // namespace norvalis::ui
