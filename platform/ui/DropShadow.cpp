#include "platform/ui/DropShadow.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace norvalis::ui {

DropShadow::DropShadow(QWidget& caster, double blurRadius)
    : QWidget(caster.parentWidget()), caster_(&caster), blurRadius_(blurRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    caster.installEventFilter(this);
    stackUnder(&caster);
    follow();
}

int DropShadow::margin() const
{
    return static_cast<int>(std::ceil(blurRadius_));
}

QImage DropShadow::render(QSize size, double blurRadius, double pixelRatio)
{
    const int margin = static_cast<int>(std::ceil(blurRadius));
    // The effect's own drawing: an opaque caster inside a transparent frame, rendered once.
    QWidget frame;
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.resize(size + QSize(2 * margin, 2 * margin));
    QWidget caster(&frame);
    caster.setGeometry(QRect(QPoint(margin, margin), size));
    caster.setAutoFillBackground(true);
    auto* effect = new QGraphicsDropShadowEffect(&caster);
    effect->setOffset(0, 0);
    effect->setColor(Qt::black);
    effect->setBlurRadius(blurRadius);
    caster.setGraphicsEffect(effect);
    QImage image((QSizeF(frame.size()) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The caster covers its own place: only the shadow around it stays.
    QPainter clear(&image);
    clear.setCompositionMode(QPainter::CompositionMode_Clear);
    clear.fillRect(caster.geometry(), Qt::transparent);
    return image;
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == caster_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::follow()
{
    if (!caster_)
        return;
    const int m = margin();
    setGeometry(caster_->geometry().adjusted(-m, -m, m, m));
    setVisible(caster_->isVisibleTo(parentWidget()));
}

void DropShadow::paintEvent(QPaintEvent* event)
{
    // Repaints of the caster reach the view behind it too; under the caster there is nothing.
    const QRegion around = event->region() - QRect(QPoint(margin(), margin()), size() - 2 * QSize(margin(), margin()));
    if (!caster_ || around.isEmpty())
        return;
    QPainter painter(this);
    // The pixel ratio of what is painted on (the window's, or an image's when rendered), as the
    // effect takes it.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double ratio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    if (image_.isNull() || image_.devicePixelRatio() != ratio || image_.deviceIndependentSize().toSize() != size())
        image_ = QPixmap::fromImage(render(caster_->size(), blurRadius_, ratio));
    painter.setClipRegion(around);
    painter.drawPixmap(0, 0, image_);
}

} // namespace norvalis::ui
