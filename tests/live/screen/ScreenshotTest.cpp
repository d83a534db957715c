// Pictures of the live screen for a person to look at: written to the build tree's screenshots/.
#include "link/BluetoothConnect.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/live/model/Readings.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace norvalis::test {
namespace {

// Pixels of a region of a picture that pass a test, and the box around them.
struct Found {
    int count = 0;
    QRect box;
};

Found find(const QImage& picture, const QRect& region, const std::function<bool(QColor)>& test)
{
    Found found;
    const QRect inside = region & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(picture.pixelColor(x, y))) {
                ++found.count;
                found.box |= QRect(x, y, 1, 1);
            }
    return found;
}

// The readings are white text; the panel behind them is blue.
bool textWhite(QColor c)
{
    return c.red() > 220 && c.green() > 220 && c.blue() > 220;
}

// The lit bolt is yellow; the still frame of no tester is a dim blue.
bool boltYellow(QColor c)
{
    return c.red() > 150 && c.green() > 110 && c.red() - c.blue() > 60;
}

class LiveScreenshot : public LiveScreenTest {
protected:
    // The window as it shows now, after pending paints.
    static QImage picture() { return ui::Window::instance().grab().toImage(); }

    // Where a frame of the screen (in points) lies in the window's picture.
    QRect inPicture(const QRectF& frame) const
    {
        const QRect rect = ui::View::rectFor(frame);
        return rect.translated(screen->mapTo(&ui::Window::instance(), QPoint(0, 0)));
    }

    // Saves the window as it shows now and checks the file reads back at the window's size.
    void save(const char* name)
    {
        const QString folder = QStringLiteral(NORVALIS_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        const QPixmap shot = ui::Window::instance().grab();
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        const QImage back(path);
        EXPECT_EQ(back.size(), ui::Window::instance().size());
        // Not a blank picture: the screen's artwork and texts give many colours.
        QSet<QRgb> colours;
        for (int y = 0; y < back.height(); y += 4)
            for (int x = 0; x < back.width(); x += 4)
                colours.insert(back.pixel(x, y));
        EXPECT_GT(colours.size(), 50);
    }

    static void announce(const char* state)
    {
        NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, state);
    }
};

// The main reading and its unit, where the screen's layout puts them.
const QRectF kMainValue(50, 85, 180, 25);
const QRectF kMainUnit(240, 85, 50, 25);
const QRectF kLeftBolt(0, 52, 40, 121);
const QRectF kRightBolt(280, 52, 40, 121);

// The tester gone, no reading is drawn in the panel, only "Not Connected" and its help.
TEST_F(LiveScreenshot, theDisconnectedPanelDrawsNoReading)
{
    load();
    announce("0");
    const QImage never = picture();
    show({voltageReading()});
    ASSERT_NE(picture().copy(inPicture(kMainValue)), never.copy(inPicture(kMainValue)));
    announce("0");
    const QImage disconnected = picture();
    for (const QRectF& frame : {kMainValue, kMainUnit})
        EXPECT_EQ(disconnected.copy(inPicture(frame)), never.copy(inPicture(frame))) << "as before any reading at " << frame.x();
    save("live-disconnected.png");
}

TEST_F(LiveScreenshot, theReadingIsDrawnCentredInItsPlace)
{
    load();
    announce("1");
    const QImage before = picture();
    EXPECT_EQ(find(before, inPicture(kMainValue), textWhite).count, 0) << "no reading yet";
    show({earthReading()}); // "0.35" "Ω"
    const QImage after = picture();
    for (const QRectF& frame : {kMainValue, kMainUnit}) {
        const QRect place = inPicture(frame);
        const Found text = find(after, place, textWhite);
        EXPECT_GT(text.count, 20) << "text in " << frame.x();
        EXPECT_NEAR(text.box.center().x(), place.center().x(), place.width() / 8.0) << "centred at " << frame.x();
        EXPECT_NEAR(text.box.center().y(), place.center().y(), place.height() / 4.0) << "centred at " << frame.x();
    }
    // The value text spans about what its font measures for "0.35".
    const Found value = find(after, inPicture(kMainValue), textWhite);
    const int measured = screen->label(DisplayLabel::D1Value)->fontMetrics().horizontalAdvance(QStringLiteral("0.35"));
    EXPECT_NEAR(value.box.width(), measured, measured / 4.0);
}

TEST_F(LiveScreenshot, theLightningIsLitOnlyWhileATesterIsConnected)
{
    using namespace std::chrono_literals;
    load();
    // Both bolts lit at once, looking at the picture as the animation runs; one cycle is 1 s.
    const auto lit = [&](int atLeast) {
        const QImage now = picture();
        return find(now, inPicture(kLeftBolt), boltYellow).count >= atLeast
               && find(now, inPicture(kRightBolt), boltYellow).count >= atLeast;
    };
    const auto anyLit = [&] {
        const QImage now = picture();
        return find(now, inPicture(kLeftBolt), boltYellow).count + find(now, inPicture(kRightBolt), boltYellow).count > 0;
    };
    EXPECT_FALSE(anyLit()) << "before any state";
    announce("1");
    EXPECT_TRUE(waitUntil([&] { return lit(100); }, 2s)) << "connected";
    announce("0");
    EXPECT_FALSE(waitUntil(anyLit, 1200ms)) << "not connected";
}

TEST_F(LiveScreenshot, insulationReadingWithCaptures)
{
    load();
    announce("1");
    show({earthReading()});
    tapRecord();
    show({withAlarm(insulationReading())});
    tapRecord();
    save("live-screen.png");
}

TEST_F(LiveScreenshot, rcdAutoTable)
{
    load();
    announce("1");
    std::vector<ReadingRecord> sequence;
    const char* values[] = {"1", "2", "15", "3", "16", "4", "20", "5", "21", "6", "9", "7", "10"};
    for (const char* value : values)
        sequence.push_back(rcdAutoReading(true, value));
    show({sequence.begin(), sequence.begin() + 11});
    tapRecord();
    save("live-screen-rcd.png");
}

} // namespace
} // namespace norvalis::test
