#include "platform/ui/DropShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace norvalis::ui::test {
namespace {

constexpr QSize kScreen(120, 80);
constexpr QPoint kSlid(70, 0); // the front view slid aside, its edge over the view behind

// A screen of a view behind (light) and an opaque front view (dark) moved to `at`, shadowed
// either by the effect on the front view or by a DropShadow, rendered at `ratio`.
QImage rendered(bool effect, double ratio, QPoint at)
{
    QWidget screen;
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(kScreen);
    QWidget behind(&screen);
    behind.setGeometry(QRect(QPoint(), kScreen));
    behind.setAutoFillBackground(true);
    behind.setPalette(QPalette(QColor(230, 230, 240)));
    QWidget front(&screen);
    front.setGeometry(QRect(QPoint(), kScreen));
    front.setAutoFillBackground(true);
    front.setPalette(QPalette(QColor(20, 40, 90)));
    if (effect) {
        auto* shadow = new QGraphicsDropShadowEffect(&front);
        shadow->setOffset(0, 0);
        shadow->setColor(Qt::black);
        shadow->setBlurRadius(6);
        front.setGraphicsEffect(shadow);
    } else {
        new DropShadow(front, 6);
    }
    screen.show();
    front.move(at);
    QImage image((QSizeF(kScreen) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    screen.render(&image);
    return image;
}

TEST(DropShadowTest, LooksAsTheEffectOnTheSlidViewPixelForPixel)
{
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage withEffect = rendered(true, ratio, kSlid);
        const QImage withShadow = rendered(false, ratio, kSlid);
        EXPECT_EQ(withShadow, withEffect);
        // There is a shadow to compare: left of the front view's edge the view behind darkens.
        const int edge = static_cast<int>(kSlid.x() * ratio);
        EXPECT_LT(qGray(withShadow.pixel(edge - 1, 40)), qGray(withShadow.pixel(edge - 20, 40)));
    }
}

TEST(DropShadowTest, FollowsTheViewAndHidesWithIt)
{
    QWidget screen;
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(kScreen);
    QWidget front(&screen);
    front.setGeometry(QRect(QPoint(), kScreen));
    auto* shadow = new DropShadow(front, 6);
    screen.show();
    front.move(kSlid);
    EXPECT_EQ(shadow->geometry(), front.geometry().adjusted(-6, -6, 6, 6));
    front.resize(50, 40);
    EXPECT_EQ(shadow->geometry(), front.geometry().adjusted(-6, -6, 6, 6));
    front.hide();
    EXPECT_TRUE(shadow->isHidden());
    front.show();
    EXPECT_FALSE(shadow->isHidden());
}

} // namespace
} // namespace norvalis::ui::test
