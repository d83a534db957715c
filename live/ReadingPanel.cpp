#include "live/ReadingPanel.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace norvalis {

// The panel's texts where other views lie below it, drawn above them.
class ReadingPanel::TextLayer : public QWidget {
public:
    TextLayer(ReadingPanel& panel, QWidget& screen) : QWidget(&screen), panel_(panel)
    {
        setGeometry(panel.geometry());
        ui::View::setUserInteractionEnabled(*this, false);
        hide();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        panel_.paintTexts(painter, event->region());
    }

private:
    ReadingPanel& panel_;
};

ReadingPanel::ReadingPanel(QWidget& screen, const QRect& frame)
    : QWidget(&screen), holder_(new QWidget(this)), layer_(nullptr)
{
    setGeometry(frame);
    // The holder sits at the screen's origin, so the labels keep the screen's coordinates;
    // having no size, it clips them away: their own paints and updates never reach the window.
    holder_->setGeometry(-frame.x(), -frame.y(), 0, 0);
    // Nor do their updates ask the window for a paint that would draw nothing.
    holder_->setUpdatesEnabled(false);
    ui::View::setUserInteractionEnabled(*this, false);
    ui::View::addSubview(screen, *this);
    layer_ = new TextLayer(*this, screen);
    pace_.setSingleShot(true);
    connect(&pace_, &QTimer::timeout, this, &ReadingPanel::drawChanged);
}

ReadingPanel::~ReadingPanel() = default;

void ReadingPanel::hold(ui::Label& label)
{
    const bool hidden = label.isHidden();
    const QRect area = label.geometry().translated(-pos());
    label.setParent(holder_);
    label.move(area.topLeft() + pos());
    label.setVisible(!hidden);
    // Its frame is fixed: a new text then posts no layout request to the holder.
    label.setFixedSize(area.size());
    held_.push_back({&label, area, label.text(), label.textColor(), hidden});
    update(area);
}

ReadingPanel::Held* ReadingPanel::find(const ui::Label& label)
{
    for (Held& held : held_) {
        if (held.label == &label)
            return &held;
    }
    return nullptr;
}

void ReadingPanel::refresh(const ui::Label& label)
{
    Held* held = find(label);
    if (!held)
        return;
    const bool hidden = label.isHidden();
    if (held->hidden == hidden && (hidden || (held->text == label.text() && held->color == label.textColor())))
        return;
    held->hidden = hidden;
    held->text = label.text();
    held->color = label.textColor();
    changed_ += held->area;
    if (pace_.isActive())
        return;
    const qint64 since = sincePaint_.isValid() ? sincePaint_.elapsed() : kFrameMilliseconds;
    if (since >= kFrameMilliseconds)
        drawChanged();
    else
        pace_.start(static_cast<int>(kFrameMilliseconds - since));
}

void ReadingPanel::drawChanged()
{
    update(changed_);
    if (uncovered_.intersects(changed_))
        layer_->update(changed_);
    changed_ = QRegion();
}

void ReadingPanel::setBackdrop(const std::vector<QWidget*>& views)
{
    QWidget& screen = *parentWidget();
    const QBrush background = screen.palette().brush(screen.backgroundRole());
    if (!screen.autoFillBackground() || background.style() != Qt::SolidPattern || !background.isOpaque())
        return;
    base_ = background.color();
    backdrop_ = views;
    cache_ = QImage();
    const QObjectList& siblings = screen.children();
    const qsizetype self = siblings.indexOf(this);
    for (qsizetype i = 0; i < self; ++i) {
        auto* view = qobject_cast<QWidget*>(siblings.at(i));
        if (!view || view->isWindow() || !view->geometry().intersects(geometry())
            || std::find(views.begin(), views.end(), view) != views.end())
            continue;
        below_.emplace_back(view);
        view->installEventFilter(this);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    arrange();
    update();
}

bool ReadingPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
    case QEvent::Move:
    case QEvent::Resize:
        arrange();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Cuts out of this view the areas of the views below it that are shown, and has the text
// layer draw the texts there.
void ReadingPanel::arrange()
{
    const QObjectList& siblings = parentWidget()->children();
    const qsizetype self = siblings.indexOf(this);
    QRegion uncovered;
    for (const QPointer<QWidget>& view : below_) {
        if (view && !view->isHidden() && siblings.indexOf(view.data()) < self)
            uncovered += view->geometry().intersected(geometry()).translated(-pos());
    }
    if (uncovered == uncovered_)
        return;
    uncovered_ = uncovered;
    if (uncovered.isEmpty())
        clearMask();
    else
        setMask(QRegion(rect()) - uncovered);
    layer_->setMask(uncovered);
    layer_->setVisible(!uncovered.isEmpty());
    update();
    layer_->update();
}

void ReadingPanel::paintEvent(QPaintEvent* event)
{
    sincePaint_.start();
    QPainter painter(this);
    if (!backdrop_.empty())
        drawBackdrop(painter);
    paintTexts(painter, event->region());
}

void ReadingPanel::paintTexts(QPainter& painter, const QRegion& dirty)
{
    for (const Held& held : held_) {
        if (held.hidden || !dirty.intersects(held.area))
            continue;
        painter.save();
        // As a label's own painting is clipped to it; the integer rectangle is rounded to
        // device pixels as Qt rounds a widget's clip.
        painter.setClipRect(held.area);
        painter.translate(held.area.topLeft());
        held.label->paintText(painter);
        painter.restore();
    }
}

namespace {
constexpr int kBandLines = 24;

// The device pixels a rectangle covers, rounded as Qt rounds a widget's clip.
QRect devicePixels(const QTransform& device, const QRectF& area)
{
    const QPointF topLeft = device.map(area.topLeft());
    const QPointF bottomRight = device.map(area.bottomRight());
    const int left = static_cast<int>(std::lround(topLeft.x()));
    const int top = static_cast<int>(std::lround(topLeft.y()));
    return QRect(left, top, static_cast<int>(std::lround(bottomRight.x())) - left,
                 static_cast<int>(std::lround(bottomRight.y())) - top);
}
} // namespace

// The backdrop as Qt would paint it below this view, in whole device pixels: the image is
// blitted one to one, so it must be made again when the view lies elsewhere on the device.
void ReadingPanel::drawBackdrop(QPainter& painter)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale)
        return;
    if (cache_.isNull() || device != cachedFor_) {
        cache_ = backdropImage(device);
        cachedFor_ = device;
    }
    const QRect pixels = devicePixels(device, rect());
    const QPointF at((pixels.x() - device.dx()) / device.m11(), (pixels.y() - device.dy()) / device.m22());
    // In bands: the raster engine hands a blit of many lines to its thread pool, whose
    // wake-ups cost more than the copy of a few kilobytes.
    const double ratio = cache_.devicePixelRatio();
    for (int top = 0; top < cache_.height(); top += kBandLines) {
        const QRect band(0, top, cache_.width(), std::min(kBandLines, cache_.height() - top));
        painter.drawImage(at + QPointF(0, top / ratio), cache_, band);
    }
}

QImage ReadingPanel::backdropImage(const QTransform& device) const
{
    const QRect pixels = devicePixels(device, rect());
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(base_);
    QPainter painter(&image);
    painter.setWorldTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    for (QWidget* view : backdrop_) {
        if (!view->isHidden())
            view->render(&painter, view->pos() - pos(), QRegion(), QWidget::DrawChildren);
    }
    painter.end();
    image.setDevicePixelRatio(device.m11());
    return image;
}

} // namespace norvalis
