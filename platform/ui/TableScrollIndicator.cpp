#include "platform/ui/TableScrollIndicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <cmath>

namespace norvalis::ui {

namespace {

// The whole points (0 to 3) at which the widget's coordinates fall on a device pixel, given the
// device position `origin` of its point 0: the image of the groove starts there, so the style
// draws into it at the same place within a pixel as into the widget. -1 when none does.
int wholePixelPoint(double origin, double ratio)
{
    for (int point = 0; point < 4; ++point) {
        const double start = origin - point * ratio;
        if (start == std::floor(start))
            return point;
    }
    return -1;
}

bool onlyOpaqueOrClear(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha != 0 && alpha != 255)
                return false;
        }
    }
    return true;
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
bool TableScrollIndicator::drawsKeptGroove() const
{
    return !pressed_ && !isSliderDown() && !underMouse()
           && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

QImage TableScrollIndicator::grooveImage(const QStyleOptionSlider& option, const GrooveKey& key) const
{
    QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(key.fraction);
    QStyleOptionSlider groove = option;
    groove.subControls = QStyle::SC_ScrollBarGroove;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &groove, &painter, this);
    painter.end();
    return onlyOpaqueOrClear(image) ? image : QImage();
}

void TableScrollIndicator::paintEvent(QPaintEvent* event)
{
    if (!drawsKeptGroove()) {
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
    // The groove is drawn into an image of the device's pixels: by fills and lines alone, so
    // the image's pixel ratio is the scale the painter draws at.
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    const int pointX = wholePixelPoint(device.dx(), ratio);
    const int pointY = wholePixelPoint(device.dy(), ratio);
    if (device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio || pointX < 0
        || pointY < 0) {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return;
    }
    const QPointF fraction(pointX, pointY);
    GrooveKey key{(QSizeF(size() + QSize(pointX, pointY)) * ratio).toSize() + QSize(1, 1),
                  fraction,
                  ratio,
                  option.state,
                  palette().cacheKey(),
                  style()};
    if (!(key == grooveKey_)) {
        groove_ = grooveImage(option, key);
        grooveKey_ = key;
    }
    if (groove_.isNull()) {
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return;
    }
    painter.drawImage(-fraction, groove_);
    option.subControls &= ~QStyle::SC_ScrollBarGroove;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}

} // namespace norvalis::ui
