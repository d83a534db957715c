#include "platform/ui/TableScrollIndicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <cmath>

namespace norvalis::ui {

namespace {

// The whole point (0 to 3) from which the widget's coordinates fall on a device pixel, given the
// device position `origin` of its point 0 and the device pixels a point takes: the image of
// the bar starts at that pixel, so the style draws into it at the same place within a pixel as
// into the widget. -1 when none does.
int wholePixelPoint(double origin, double scale)
{
    for (int point = 0; point < 4; ++point) {
        const double start = origin - point * scale;
        if (start == std::floor(start))
            return point;
    }
    return -1;
}

// The rectangle of `image` that is opaque, when all else is clear; an empty one otherwise
// (translucent pixels, or opaque ones that do not make a rectangle).
QRect opaqueRect(const QImage& image)
{
    QRect opaque;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha != 0 && alpha != 255)
                return {};
            if (alpha == 255)
                opaque |= QRect(x, y, 1, 1);
        }
    }
    for (int y = opaque.top(); y <= opaque.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = opaque.left(); x <= opaque.right(); ++x) {
            if (qAlpha(line[x]) != 255)
                return {};
        }
    }
    return opaque;
}

} // namespace

TableScrollIndicator::TableScrollIndicator(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void TableScrollIndicator::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    QScrollBar::mousePressEvent(event);
}

void TableScrollIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = event->buttons() != Qt::NoButton;
    QScrollBar::mouseReleaseEvent(event);
}

// Hovered or pressed, the bar shows which of its controls is under the mouse: only the scroll
// bar itself knows that, so it draws itself.
bool TableScrollIndicator::drawsKeptBar() const
{
    return !pressed_ && !isSliderDown() && !underMouse()
           && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

TableScrollIndicator::BarKey TableScrollIndicator::barKey(const QStyleOptionSlider& option,
                                                          const GrooveKey& groove) const
{
    BarKey key{groove, {}, option.sliderValue == option.minimum, option.sliderValue == option.maximum};
    const QStyle::SubControl controls[] = {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarAddLine,
                                           QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage,
                                           QStyle::SC_ScrollBarSubPage};
    for (std::size_t i = 0; i < key.controls.size(); ++i)
        key.controls[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, controls[i], this);
    return key;
}

QImage TableScrollIndicator::drawn(const QStyleOptionSlider& option, QStyle::SubControls controls,
                                   const GrooveKey& key, const QImage& under) const
{
    QImage image = under.isNull() ? QImage(key.pixels, QImage::Format_ARGB32_Premultiplied) : under.copy();
    if (under.isNull())
        image.fill(Qt::transparent);
    // The image has the pixel ratio of the device the widget's painter is on (the style makes
    // its pixmaps for that ratio); `place` takes the rest of the way to the device's pixels.
    image.setDevicePixelRatio(key.deviceRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(key.place);
    // What falls outside the bar is clipped away on the widget too.
    painter.setClipRect(rect());
    QStyleOptionSlider part = option;
    part.subControls = controls;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &part, &painter, this);
    return image;
}

void TableScrollIndicator::paintEvent(QPaintEvent* event)
{
    if (!drawsKeptBar()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // As QScrollBar::paintEvent draws (its painter smooths pixmaps: the style's arrows are
    // scaled pixmaps), with no control hovered or pressed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const double deviceRatio = painter.device()->devicePixelRatio();
    const int pointX = wholePixelPoint(device.dx(), scale);
    const int pointY = wholePixelPoint(device.dy(), scale);
    if (device.type() > QTransform::TxScale || scale <= 0 || device.m22() != scale || pointX < 0 || pointY < 0) {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return;
    }
    const double world = scale / deviceRatio;
    const GrooveKey groove{(QSizeF(size() + QSize(pointX, pointY)) * scale).toSize() + QSize(1, 1),
                           QTransform(world, 0, 0, world, pointX * world, pointY * world),
                           deviceRatio,
                           option.state,
                           palette().cacheKey(),
                           style()};
    const BarKey key = barKey(option, groove);
    if (!(key == barKey_)) {
        if (!(groove == grooveKey_)) {
            groove_ = drawn(option, QStyle::SC_ScrollBarGroove, groove, QImage());
            grooveKey_ = groove;
        }
        const QImage whole = drawn(option, QStyle::SubControls(QStyle::SC_All) & ~QStyle::SC_ScrollBarGroove, groove, groove_);
        // Kept opaque and without the clear border: put back as a copy of pixels, not blended.
        const QRect opaque = opaqueRect(whole);
        bar_ = opaque.isEmpty() ? QImage() : whole.copy(opaque).convertToFormat(QImage::Format_RGB32);
        bar_.setDevicePixelRatio(scale);
        bar_.setOffset(opaque.topLeft());
        barKey_ = key;
    }
    if (bar_.isNull()) {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return;
    }
    painter.drawImage(QPointF(bar_.offset()) / scale - QPointF(pointX, pointY), bar_);
}

} // namespace norvalis::ui
