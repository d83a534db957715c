#include "platform/ui/TableScrollIndicator.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace norvalis::ui::test {
namespace {

// The application's style, counting the scroll bars it draws.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        draws += control == CC_ScrollBar;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable int draws = 0;
};

struct BarState {
    int maximum;
    int value;
};

// A vertical bar of the table's indicator size drawn at `ratio` over a gradient, `offset`
// points into the picture (1 point is half a pixel at 1.5), in each of `states` one after the
// other (the indicator keeps its groove from one to the next): the pictures in turn.
std::vector<QImage> drawn(QScrollBar& bar, double ratio, QPoint offset, const std::vector<BarState>& states)
{
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.resize(8, 281);
    bar.setPageStep(281);
    std::vector<QImage> pictures;
    for (const BarState& state : states) {
        bar.setRange(0, state.maximum);
        bar.setValue(state.value);
        QImage image((QSizeF(10, 284) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QLinearGradient behind(0, 0, 0, 284);
        behind.setColorAt(0, QColor(240, 244, 250));
        behind.setColorAt(1, QColor(30, 60, 120));
        QPainter(&image).fillRect(QRectF(0, 0, 10, 284), behind);
        bar.render(&image, offset);
        pictures.push_back(image);
    }
    return pictures;
}

// Where two pictures differ: the number of pixels and the rectangle holding them.
std::string differences(const QImage& a, const QImage& b)
{
    int count = 0;
    QRect where;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                where |= QRect(x, y, 1, 1);
            }
    return std::to_string(count) + " pixels in " + std::to_string(where.x()) + "," + std::to_string(where.y()) + " "
           + std::to_string(where.width()) + "x" + std::to_string(where.height());
}

// The indicator, its groove kept, looks as a plain scroll bar, pixel for pixel, at every pixel
// ratio, at whole and half pixels, with its slider anywhere and of any length, drawn again
// from what it kept.
TEST(TableScrollIndicatorTest, LooksAsAPlainScrollBar)
{
    const std::vector<BarState> states = {{300, 0}, {300, 300}, {300, 300}, {4000, 4000}, {100000, 100000},
                                          {100000, 99980}, {100000, 50000}, {0, 0}};
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const QPoint offset : {QPoint(0, 0), QPoint(1, 1)}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " offset " << offset.x());
            QScrollBar plain(Qt::Vertical);
            TableScrollIndicator indicator;
            const std::vector<QImage> expected = drawn(plain, ratio, offset, states);
            const std::vector<QImage> shown = drawn(indicator, ratio, offset, states);
            for (std::size_t i = 0; i < states.size(); ++i)
                EXPECT_EQ(shown[i], expected[i]) << "state " << i << ": " << differences(shown[i], expected[i]);
            EXPECT_NE(expected[4], expected[6]) << "the slider is seen to move";
            // Drawn again in a state it showed, the bar is put back without the style.
            CountingStyle counting;
            indicator.setStyle(&counting);
            drawn(indicator, ratio, offset, {{300, 300}});
            const int draws = counting.draws;
            EXPECT_GT(draws, 0);
            EXPECT_EQ(drawn(indicator, ratio, offset, {{300, 300}})[0], expected[1]);
            EXPECT_EQ(counting.draws, draws) << "kept";
            indicator.setStyle(nullptr);
        }
    }
}

} // namespace
} // namespace norvalis::ui::test
