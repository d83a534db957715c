#include "live/ReadingPanel.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace norvalis::test {
namespace {

// Artwork that changes from pixel to pixel, so a text drawn one point off, or over the wrong
// background, shows: a half-transparent image stretched over the screen's navy, as the live
// screen's artwork is.
QPixmap artworkImage()
{
    QImage image(161, 97, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7 + y * 3) % 256, (x * y) % 256, (y * 11) % 256, 90 + (x + y) % 166));
    return QPixmap::fromImage(image);
}

// A view below the readings that changes (the lightning, the alarm flash): drawn by Qt.
class Moving : public QWidget {
public:
    using QWidget::QWidget;
    int frame = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 230, 40, 160));
        painter.drawEllipse(QRectF(2.5 + frame, 10.25, width() - 6.0, height() - 20.5));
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
    // The labels paint themselves, or a ReadingPanel draws them, see-through or over its backdrop.
    enum Way { Labels, Panel, PanelOverBackdrop };
    explicit Screen(Way way) : artwork(&screen), lightning(&screen), message(&screen)
    {
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(320, 220);
        ui::View::setBackground(screen, QColor(12, 38, 81));
        artwork.setGeometry(0, 20, 320, 200);
        artwork.setScaledContents(true);
        artwork.setPixmap(artworkImage());
        lightning.setGeometry(280, 52, 40, 121);
        message.setGeometry(125, 115, 70, 20);
        ui::View::setBackground(message, QColor(27, 60, 110));
        for (const Reading& reading : kReadings) {
            auto* label = new ui::Label(&screen);
            label->setGeometry(reading.frame);
            label->setFont(ui::Fonts::named(QStringLiteral("Arial"), reading.points));
            label->setAlignment(Qt::AlignCenter);
            label->setTextColor(Qt::white);
            label->setTextFormat(Qt::PlainText);
            labels.push_back(label);
        }
        if (way == Labels)
            return;
        QRect area;
        for (const ui::Label* label : labels)
            area |= label->geometry();
        readings = new ReadingPanel(screen, area);
        for (ui::Label* label : labels)
            readings->hold(*label);
        if (way == PanelOverBackdrop)
            readings->setBackdrop({&artwork});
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
    // The moving views below: a frame of the animation, the message shown or not.
    void move(int frame, bool message)
    {
        lightning.frame = frame;
        lightning.update();
        this->message.setVisible(message);
    }
    // `offset` places the screen elsewhere on the device (at 1.5, one point is 1.5 pixels).
    QImage drawn(double ratio, QPoint offset = QPoint())
    {
        QImage image((QSizeF(screen.size() + QSize(2, 2)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        screen.render(&image, offset, QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
        return image;
    }

    QWidget screen;
    QLabel artwork;
    Moving lightning;
    QWidget message;
    std::vector<ui::Label*> labels;
    ReadingPanel* readings = nullptr;
};

// The panel draws the texts the labels held for it would draw themselves, over what lies below
// them, pixel for pixel, at every pixel ratio and placement, reading after reading, with the
// moving views below shown, moved and hidden; and this comparison sees a text one point off.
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
    Screen labels(Screen::Labels);
    std::vector<std::unique_ptr<Screen>> panels;
    panels.push_back(std::make_unique<Screen>(Screen::Panel));
    panels.push_back(std::make_unique<Screen>(Screen::PanelOverBackdrop));
    int compared = 0;
    int step = 0;
    for (const auto& reading : readings) {
        for (const QColor color : {QColor(Qt::white), QColor(255, 90, 90)}) {
            ++step;
            labels.show(reading, color);
            labels.move(step % 4, step % 3 == 0);
            for (auto& panel : panels) {
                panel->show(reading, color);
                panel->move(step % 4, step % 3 == 0);
            }
            // 1.375: a scale the window may pick by itself, where points fall between pixels.
            for (const double ratio : {1.0, 1.375, 1.5, 2.0}) {
                for (const QPoint offset : {QPoint(0, 0), QPoint(1, 1)}) {
                    SCOPED_TRACE(reading[0].toStdString() + " at " + std::to_string(ratio) + " +"
                                 + std::to_string(offset.x()));
                    const QImage expected = labels.drawn(ratio, offset);
                    for (auto& panel : panels) {
                        ASSERT_EQ(panel->drawn(ratio, offset), expected) << (panel->readings->uncovered().isEmpty());
                        ASSERT_EQ(panel->drawn(ratio, offset), expected) << "drawn again";
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_EQ(compared, 192);

    // The same comparison tells a text one point to the side.
    labels.show(readings[0], Qt::white);
    panels[1]->show(readings[0], Qt::white);
    labels.labels[0]->move(labels.labels[0]->pos() + QPoint(1, 0));
    for (const double ratio : {1.0, 1.5, 2.0})
        EXPECT_NE(panels[1]->drawn(ratio), labels.drawn(ratio)) << ratio;
}

// The labels keep what tests and screen readers read, and no longer paint on their own.
TEST(ReadingPanelTest, TheLabelsKeepTheirTextsFramesAndFlags)
{
    Screen panel(Screen::PanelOverBackdrop);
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
    // Screen readers still find the label, shown, with its text, where it is drawn.
    panel.screen.show();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(panel.labels[0]);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->state().invisible);
    EXPECT_EQ(reader->text(QAccessible::Name), "25.3");
    EXPECT_EQ(reader->rect().topLeft() - panel.screen.mapToGlobal(QPoint()), QPoint(50, 85));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(panel.labels[2])->state().invisible);
    EXPECT_EQ(panel.readings->geometry(), QRect(45, 70, 245, 90));
    EXPECT_TRUE(panel.readings->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace norvalis::test

namespace norvalis::test {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A new text is drawn at once when the panel was last drawn a display's frame ago or more
// (the tester's own 4 readings a second); texts that follow faster are drawn together once
// that frame has passed. The labels hold each text at once.
TEST(ReadingPanelTest, DrawsAtMostOnceADisplayFrame)
{
    QWidget window;
    window.resize(320, 220);
    auto* label = new ui::Label(&window);
    label->setGeometry(50, 85, 180, 25);
    ReadingPanel panel(window, label->geometry());
    panel.hold(*label);
    PaintCounter counter;
    panel.installEventFilter(&counter);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    QTest::qWait(3 * ReadingPanel::kFrameMilliseconds);

    const int before = counter.paints;
    label->setText(QStringLiteral("25.3"));
    panel.refresh(*label);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, ReadingPanel::kFrameMilliseconds / 2));

    const int drawn = counter.paints;
    for (const char* text : {"25.4", "25.5", "25.6"}) {
        label->setText(QString::fromLatin1(text));
        panel.refresh(*label);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(label->text(), "25.6");
    EXPECT_LE(counter.paints, drawn + 1) << "within the frame";
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > drawn; }, 2000));
    QTest::qWait(3 * ReadingPanel::kFrameMilliseconds);
    EXPECT_LE(counter.paints, drawn + 2);
}

} // namespace
} // namespace norvalis::test
