#pragma once

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QTransform>

class QStyleOptionSlider;

namespace norvalis::ui {

// The scroll bar a table shows over the right edge of its rows. A table scrolls it on every
// row added, and the rows under it repaint it whenever they move: its groove (the style's
// gradient over the whole height) is drawn by the style once per size, place within a device
// pixel, state and palette, kept as an image and put back pixel for pixel; the slider and the
// arrows are drawn by the style each time, over it. While the mouse is over the bar or presses
// it, and for styles whose bars fade in and out, the style draws the whole bar as a plain
// scroll bar does.
class TableScrollIndicator : public QScrollBar {
    Q_OBJECT
public:
    explicit TableScrollIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct GrooveKey {
        QSize pixels;
        QPointF fraction;
        double ratio = 0;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const GrooveKey&) const = default;
    };

    bool drawsKeptGroove() const;
    // The groove drawn by the style into an image, or a null image when it cannot be put back
    // pixel for pixel (translucent pixels).
    QImage grooveImage(const QStyleOptionSlider& option, const GrooveKey& key) const;

    GrooveKey grooveKey_;
    QImage groove_;
    bool pressed_ = false;
};

} // namespace norvalis::ui
