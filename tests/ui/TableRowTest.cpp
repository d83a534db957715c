#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace norvalis::ui::test {
namespace {

const std::vector<QRect> kRules = {{50, 0, 1, 29}, {95, 0, 1, 29}, {0, 0, 320, 1}, {0, 28, 320, 1}, {269, 3, 1, 7}};

// A row of two labels and its rules (filled subviews or the row's own), drawn at `ratio` over
// a gradient, whole or only in `part`.
QImage rendered(bool ownRules, double ratio, const QRegion& part = QRegion())
{
    TableRow row(QStringLiteral("Cell"));
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.resize(320, 29);
    for (const int x : {0, 51}) {
        auto* label = new Label(QStringLiteral("S_%1").arg(x), &row);
        View::setFrame(*label, x, 1, 44, 27);
        label->setAlignment(Qt::AlignCenter);
    }
    if (ownRules) {
        row.setRules(kRules, Colors::tableRule());
    } else {
        for (const QRect& rule : kRules)
            View::filled(row, QRectF(rule), Colors::tableRule());
    }
    QImage image((QSizeF(row.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QLinearGradient behind(0, 0, 320, 29);
    behind.setColorAt(0, QColor(240, 244, 250));
    behind.setColorAt(1, QColor(30, 60, 120));
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRectF(0, 0, 320, 29), behind);
    row.render(&image, QPoint(), part, QWidget::DrawChildren);
    return image;
}

// Rules the row draws itself look as filled subviews in their place, pixel for pixel, at every
// pixel ratio, whether the row is painted whole or in part.
TEST(TableRowTest, RulesDrawnByTheRowLookAsFilledSubviews)
{
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage expected = rendered(false, ratio);
        EXPECT_EQ(rendered(true, ratio), expected);
        const QRegion part = QRegion(40, 0, 70, 10) + QRegion(260, 5, 30, 24);
        EXPECT_EQ(rendered(true, ratio, part), rendered(false, ratio, part));
        // The rules are drawn: their grey stands on the first pixel of each.
        EXPECT_EQ(expected.pixelColor(QPoint(50, 10) * ratio), Colors::tableRule());
    }
}

} // namespace
} // namespace norvalis::ui::test
