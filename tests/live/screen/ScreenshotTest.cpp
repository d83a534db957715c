// Pictures of the live screen for a person to look at: written to the build tree's screenshots/.
#include "platform/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "link/BluetoothConnect.h"
#include "tests/live/model/Readings.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace norvalis::test {
namespace {

class LiveScreenshot : public LiveScreenTest {
protected:
    // Saves the window as it shows now and checks the file reads back at the window's size.
    void save(const char* name)
    {
        const QString folder = QStringLiteral(NORVALIS_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        const QPixmap picture = ui::Window::instance().grab();
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        const QImage back(path);
        EXPECT_EQ(back.size(), ui::Window::instance().size());
        // Not a blank picture: the screen's artwork and texts give many colours.
        QSet<QRgb> colours;
        for (int y = 0; y < back.height(); y += 4)
            for (int x = 0; x < back.width(); x += 4)
                colours.insert(back.pixel(x, y));
        EXPECT_GT(colours.size(), 50);
    }
};

TEST_F(LiveScreenshot, insulationReadingWithCaptures)
{
    load();
    NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, "1");
    show({earthReading()});
    tapRecord();
    show({withAlarm(insulationReading())});
    tapRecord();
    save("live-screen.png");
}

TEST_F(LiveScreenshot, rcdAutoTable)
{
    load();
    NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, "1");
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
