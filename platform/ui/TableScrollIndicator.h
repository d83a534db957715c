#pragma once

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QTransform>

#include <array>

class QStyleOptionSlider;

namespace norvalis::ui {

// The scroll bar a table shows over the right edge of its rows. A table scrolls it on every
// row added, and the rows under it repaint it whenever they move. The bar is drawn by the style
// into an image of the device's pixels, at the same place within a pixel, and put back pixel
// for pixel while nothing it shows changes (size, place, state, palette, the rectangles of its
// slider and arrows); its groove (a gradient over the whole height) is kept apart, so a moved
// slider is drawn over it without drawing the groove again. While the mouse is over the bar
// or presses it, for styles whose bars fade in and out, and where the style draws translucent
// pixels, the style draws the bar as a plain scroll bar does.
class TableScrollIndicator : public QScrollBar {
    Q_OBJECT
public:
    explicit TableScrollIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where and how the bar is drawn: what the groove depends on.
    struct GrooveKey {
        QSize pixels;
        QTransform place;
        double deviceRatio = 0;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const GrooveKey&) const = default;
    };
    // And what the slider and arrows depend on.
    struct BarKey {
        GrooveKey groove;
        std::array<QRect, 5> controls;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const BarKey&) const = default;
    };

    bool drawsKeptBar() const;
    BarKey barKey(const QStyleOptionSlider& option, const GrooveKey& groove) const;
    // The style's drawing of `controls` of the bar over `under` (or a clear image).
    QImage drawn(const QStyleOptionSlider& option, QStyle::SubControls controls, const GrooveKey& key,
                 const QImage& under) const;

    GrooveKey grooveKey_;
    QImage groove_;
    BarKey barKey_;
    // The bar's opaque pixels at their offset in the device-pixel image; null when the bar
    // cannot be put back pixel for pixel.
    QImage bar_;
    bool pressed_ = false;
};

} // namespace norvalis::ui
