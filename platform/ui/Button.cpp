/*
 * Paints a flat button from a background, an image and a title, and runs one stored action for the
 * press and one for the click. The setters store a value and ask for a repaint; paintEvent() then
 * draws everything from those members. Mouse and Space go through QAbstractButton, while
 * keyPressEvent() turns Enter and Return into click(), so every route ends in the same two
 * signals.
 */
#include "platform/ui/Button.h"

#include "platform/ui/FocusFrame.h"
#include "platform/ui/Images.h"

#include <QKeyEvent>
#include <QPainter>

namespace norvalis::ui {

namespace {
// The image at its natural size, scaled down (keeping its shape) when it does not fit.
QRectF imageRect(const QPixmap& image, const QRectF& bounds)
{
    // Sizes are in logical pixels, so a high-density image is not drawn too large. A 100 × 50
    // image in a 44 × 44 button scales to 44 × 22 and sits 11 below the top; a smaller image is
    // never enlarged.
    QSizeF size = image.deviceIndependentSize();
    if (size.width() > bounds.width() || size.height() > bounds.height())
        size.scale(bounds.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(bounds.center());
    return rect;
}
} // namespace

Button::Button(QWidget* parent) : QAbstractButton(parent), titleColor_(Qt::white)
{
    setFocusPolicy(Qt::TabFocus);
    // The lambdas look the action up when the signal fires, so replacing an action needs no
    // reconnecting, and an unset one is skipped.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (touchDown_)
            touchDown_();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (touchUpInside_)
            touchUpInside_();
    });
}

void Button::onTouchUpInside(Action action)
{
    touchUpInside_ = std::move(action);
}

void Button::onTouchDown(Action action)
{
    touchDown_ = std::move(action);
}

void Button::setTitleColor(const QColor& color)
{
    titleColor_ = color;
    update();
}

void Button::setContentAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept, because paintEvent() adds vertical centring itself and a
    // second vertical flag would conflict with it.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setTitleInsets(const QMargins& insets)
{
    insets_ = insets;
    update();
}

void Button::setBackgroundImage(const QString& name)
{
    backgroundName_ = name;
    background_ = Images::named(name);
    update();
}

void Button::setImage(const QString& name)
{
    const QPixmap image = Images::named(name);
    // A capture sets the same bar image again each time.
    if (name == imageName_ && image.cacheKey() == image_.cacheKey())
        return;
    imageName_ = name;
    image_ = image;
    update();
}

QSize Button::sizeHint() const
{
    if (!background_.isNull())
        return background_.deviceIndependentSize().toSize();
    return QSize(44, 44);
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!background_.isNull())
        painter.drawPixmap(QRectF(rect()), background_, QRectF(background_.rect()));
    if (!image_.isNull())
        painter.drawPixmap(imageRect(image_, QRectF(rect())), image_, QRectF(image_.rect()));
    if (!text().isEmpty()) {
        painter.setPen(titleColor_);
        painter.setFont(font());
        painter.drawText(rect().marginsRemoved(insets_), int(alignment_ | Qt::AlignVCenter),
                         text());
    }
    // Drawn after the title, so the press darkens the whole button, by 70/255 or about 27%. The
    // focus ring comes later still and stays undimmed.
    if (isDown())
        painter.fillRect(rect(), QColor(0, 0, 0, 70));
    if (hasFocus())
        FocusFrame::paint(painter, QRectF(rect()));
}

// Space is QAbstractButton's own (press on key down, action on key up); Enter and Return tap at once.
void Button::keyPressEvent(QKeyEvent* event)
{
    // Repeats from a held key go to the base class, so holding Enter does not run the action again
    // and again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace norvalis::ui
