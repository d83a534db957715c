#include "live/ReadingPanel.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace norvalis::test {
namespace {

// A screen with a background that changes from pixel to pixel, so a text drawn one point
// off, or over the wrong background, shows.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(12, 38, 81));
        gradient.setColorAt(0.5, QColor(90, 140, 30));
        gradient.setColorAt(1, QColor(200, 60, 120));
        painter.fillRect(rect(), gradient);
    }
};

// The live screen's reading labels: frames, fonts, alignment and colours as it makes them.
struct Reading {
    QRect frame;
    int points;
};
const Reading kReadings[] = {
    {{50, 85, 180, 25}, 20}, {{240, 85, 50, 25}, 20}, {{50, 130, 180, 25}, 20}, {{240, 130, 50, 25}, 20},
    {{45, 70, 50, 15}, 14},  {{95, 70, 50, 15}, 14},  {{150, 70, 80, 15}, 14},  {{235, 70, 50, 15}, 14},
    {{45, 85, 50, 15}, 14},  {{95, 85, 50, 15}, 14},  {{150, 85, 80, 15}, 14},  {{235, 145, 50, 15}, 14},
};
constexpr int kLabels = static_cast<int>(std::size(kReadings));

struct Screen {
    explicit Screen(bool panel)
    {
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(320, 220);
        for (const Reading& reading : kReadings) {
            auto* label = new ui::Label(&screen);
            label->setGeometry(reading.frame);
            label->setFont(ui::Fonts::named(QStringLiteral("Arial"), reading.points));
            label->setAlignment(Qt::AlignCenter);
            label->setTextColor(Qt::white);
            label->setTextFormat(Qt::PlainText);
            labels.push_back(label);
        }
        if (!panel)
            return;
        QRect area;
        for (const ui::Label* label : labels)
            area |= label->geometry();
        readings = new ReadingPanel(screen, area);
        for (ui::Label* label : labels)
            readings->hold(*label);
    }
    // One text (empty: hidden) and colour for each label.
    void show(const std::array<QString, kLabels>& texts, const QColor& color)
    {
        for (int i = 0; i < kLabels; ++i) {
            labels[i]->setText(texts[i]);
            labels[i]->setHidden(texts[i].isNull());
            labels[i]->setTextColor(i % 3 == 2 ? color : QColor(Qt::white));
            if (readings)
                readings->refresh(*labels[i]);
        }
    }
    QImage drawn(double ratio)
    {
        QImage image((QSizeF(screen.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        screen.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    Backdrop screen;
    std::vector<ui::Label*> labels;
    ReadingPanel* readings = nullptr;
};

// The panel draws the texts the labels held for it would draw themselves, pixel for pixel, at
// every pixel ratio, reading after reading; and this comparison sees a text one point off.
TEST(ReadingPanelTest, DrawsTheReadingsAsTheLabelsWouldPixelForPixel)
{
    const QString none;
    const std::vector<std::array<QString, kLabels>> readings = {
        {"25.3", "MΩ", "504", "V", "x1/2", "0°:", " ", "ms", "x1 ", "180°:", "28", "mA"},
        {"0.35", "Ω", "12", "mS", "x5", "180°:", "300", "ms", "x1/2", "0°:", " ", "ms"},
        {"> 1999", "kΩ", "< 50", "V", none, none, none, none, none, none, none, none},
        {"----", "Ω", "----", "mA", "x1", "0°:", "41", "ms", "x1", "180°:", "14", "ms"},
        {"OL", "MΩ", "", "", "", " ", "", "", "x5 ", "0°:", "a rather long trip time", "ms"},
        {none, none, none, none, "x1/2", "180°:", "25.3", "ms", none, none, none, none},
    };
    Screen labels(false);
    Screen panel(true);
    int compared = 0;
    for (const auto& reading : readings) {
        for (const QColor color : {QColor(Qt::white), QColor(255, 90, 90)}) {
            labels.show(reading, color);
            panel.show(reading, color);
            for (const double ratio : {1.0, 1.5, 2.0}) {
                SCOPED_TRACE(reading[0].toStdString() + " at " + std::to_string(ratio));
                const QImage expected = labels.drawn(ratio);
                ASSERT_EQ(panel.drawn(ratio), expected);
                ASSERT_EQ(panel.drawn(ratio), expected) << "drawn again from the kept layouts";
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 36);

    // The same comparison tells a text one point to the side.
    labels.show(readings[0], Qt::white);
    panel.show(readings[0], Qt::white);
    labels.labels[0]->move(labels.labels[0]->pos() + QPoint(1, 0));
    for (const double ratio : {1.0, 1.5, 2.0})
        EXPECT_NE(panel.drawn(ratio), labels.drawn(ratio)) << ratio;
}

// The labels keep what tests and screen readers read, and no longer paint on their own.
TEST(ReadingPanelTest, TheLabelsKeepTheirTextsFramesAndFlags)
{
    Screen panel(true);
    panel.show({"25.3", "MΩ", QString(), "V", "x1/2", "0°:", " ", "ms", "x1 ", "180°:", "28", "mA"}, Qt::red);
    const ui::Label& value = *panel.labels[0];
    EXPECT_EQ(value.text(), "25.3");
    EXPECT_EQ(value.geometry(), QRect(50, 85, 180, 25));
    EXPECT_EQ(value.mapTo(&panel.screen, QPoint()), QPoint(50, 85));
    EXPECT_FALSE(value.isHidden());
    EXPECT_TRUE(panel.labels[2]->isHidden());
    EXPECT_EQ(panel.labels[2]->geometry(), QRect(50, 130, 180, 25));
    EXPECT_EQ(panel.labels[2]->textColor(), QColor(Qt::red));
    EXPECT_TRUE(value.visibleRegion().isEmpty()) << "the panel draws it";
    EXPECT_EQ(panel.readings->geometry(), QRect(45, 70, 245, 90));
    EXPECT_TRUE(panel.readings->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace norvalis::test
