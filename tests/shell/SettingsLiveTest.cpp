// The Settings screen in the running application: what is set on it, or by norvalis-cli in
// another process, reaches the live screen's next reading, and the tester chosen on it is the
// one whose readings the live screen shows, without a restart.
#include "frame/FrameBuilder.h"
#include "live/MainViewController.h"
#include "live/VerdictBadge.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/cli/CommandRun.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/TemporaryFolder.h"
#include "tests/shell/SettingsTest.h"
#include "tests/verdict/Frames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <fstream>
#include <functional>

namespace norvalis::test {
namespace {

class SettingsLive : public SettingsTest {
protected:
    // The application started, with a tester on a loopback socket connected through the
    // screen's TCP fields as a user does.
    MainViewController& launchWithTester()
    {
        SidebarViewController& container = launchLive();
        SettingsViewController* settings = openFromTheMenu(container);
        EXPECT_NE(settings, nullptr);
        enter(*named<QLineEdit>(*settings, QStringLiteral("TCP host")), QStringLiteral("127.0.0.1"));
        enter(*named<QLineEdit>(*settings, QStringLiteral("TCP port")), QString::number(tester.port()));
        EXPECT_TRUE(tester.accept());
        EXPECT_TRUE(waitUntil([&] { return live->bluestate() == 1; }));
        back();
        return *live;
    }
    SidebarViewController& launchLive()
    {
        SidebarViewController& container = launch();
        auto* navigation = qobject_cast<ui::NavigationController*>(container.currentMainController());
        EXPECT_NE(navigation, nullptr);
        live = qobject_cast<MainViewController*>(navigation->screens().front());
        EXPECT_NE(live, nullptr);
        return container;
    }
    // Sets the device on the screen's field, as a user does, and goes back to the live screen.
    void setDeviceOnTheScreen(const char* device)
    {
        SettingsViewController* settings = openFromTheMenu(*delegate->viewController());
        ASSERT_NE(settings, nullptr);
        enter(*settings->field("protectiveDevice"), QString::fromLatin1(device));
        EXPECT_TRUE(settings->field("protectiveDevice")->note->text().startsWith(QStringLiteral("Zs at most")))
            << settings->field("protectiveDevice")->note->text().toStdString();
        back();
    }
    void back()
    {
        ui::test::key(Qt::Key_Escape);
        settle();
        EXPECT_EQ(top(), delegate->viewController());
    }
    void send(const FrameParts& parts)
    {
        const auto frame = FrameBuilder::build(parts);
        EXPECT_TRUE(tester.write({frame.begin(), frame.end()}));
    }
    // The tester sends a voltage reading without a limit, then one finished loop test of this
    // Zs: the verdict the live screen shows for the loop reading, with its rule.
    std::string verdictOfTheNextLoopReading(std::uint16_t zsHundredths)
    {
        const VerdictBadge& badge = *live->verdictBadge();
        send(Frames::voltage(1, 2300, 1));
        EXPECT_TRUE(waitUntil([&] { return badge.isHidden() && live->label(DisplayLabel::D1Unit)->text() == "V"; }));
        send(Frames::loop(0, zsHundredths, 2));
        EXPECT_TRUE(waitUntil([&] { return !badge.isHidden(); })) << "no verdict shown";
        EXPECT_EQ(live->label(DisplayLabel::D1Value)->text(), QString::number(zsHundredths / 100.0, 'f', 2));
        return badge.utf8Text() + " " + badge.toolTip().toStdString();
    }

    LoopbackPeer tester;
    MainViewController* live = nullptr;
};

// B32 set on the screen: the next 1.10 Ω loop reading fails, where the same reading passed
// under the B16 set before.
TEST_F(SettingsLive, aDeviceSetOnTheScreenJudgesTheNextLoopReading)
{
    ASSERT_GT(tester.port(), 0);
    launchWithTester();
    setDeviceOnTheScreen("B16");
    const std::string before = verdictOfTheNextLoopReading(110);
    EXPECT_EQ(before.rfind("PASS Zs ≤ 2.19 Ω (B16", 0), 0u) << before;
    setDeviceOnTheScreen("B32");
    const std::string after = verdictOfTheNextLoopReading(110);
    EXPECT_EQ(after.rfind("FAIL Zs ≤ 1.09 Ω (B32", 0), 0u) << after;
}

// norvalis-cli settings in a process of its own while the window runs: the next reading is
// judged by what it wrote.
TEST_F(SettingsLive, aDeviceTheCliSetsWhileTheWindowRunsJudgesTheNextReading)
{
    ASSERT_GT(tester.port(), 0);
    TemporaryFolder config;
    UserDefaults::resetStandardUserDefaults(config.path() / "norvalis" / "defaults.conf");
    const std::string cli = "XDG_CONFIG_HOME=" + CommandRun::quote(config.path().string()) + " " + NORVALIS_CLI
                            + " settings protectiveDevice ";
    ASSERT_EQ(CommandRun::run(cli + "B16").exitCode, 0);
    launchWithTester();
    const std::string before = verdictOfTheNextLoopReading(110);
    EXPECT_EQ(before.rfind("PASS", 0), 0u) << before;
    const CommandRun run = CommandRun::run(cli + "C16");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string after = verdictOfTheNextLoopReading(110);
    EXPECT_EQ(after.rfind("FAIL Zs ≤ 1.09 Ω (C16", 0), 0u) << after;
}

// The simulator chosen on the screen, then a capture file through its file chooser: the live
// screen shows the simulator's loop readings, then the capture's insulation readings, in the
// same run.
TEST_F(SettingsLive, theSimulatorThenAReplayChosenOnTheScreenFeedTheLiveScreen)
{
    const std::filesystem::path capture = documents.folder() / "site@2.bin"; // not a rate
    {
        std::ofstream out(capture, std::ios::binary);
        for (int i = 0; i < 12; ++i) {
            const auto frame = FrameBuilder::build(Frames::insulation(2, 253, 1));
            out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        }
    }
    SidebarViewController& container = launchLive();
    SettingsViewController* settings = openFromTheMenu(container);
    ASSERT_NE(settings, nullptr);
    const auto unit = [&] { return live->label(DisplayLabel::D1Unit)->text(); };
    const auto value = [&] { return live->label(DisplayLabel::D1Value)->text(); };

    tap(*named(*settings, QStringLiteral("loop")));
    ASSERT_TRUE(waitUntil([&] { return live->bluestate() == 1 && unit() == "Ω" && !value().isEmpty(); }))
        << unit().toStdString();
    EXPECT_EQ(settings->testerState()->text(), QStringLiteral("Connected: sim:loop"));
    EXPECT_EQ(named(*settings, QStringLiteral("loop"))->title(), QStringLiteral("✓ loop"));

    // Qt's own file dialog (there is no native one off-screen): Escape closes it and changes
    // nothing; the path typed into its name field and Return choose the capture, as a user does.
    const auto chooseThrough = [&](const std::function<void(QLineEdit&)>& answer) {
        QString asked;
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            chooser.stop();
            asked = dialog->windowTitle();
            answer(*name);
        });
        chooser.start(20);
        tap(*named(*settings, QStringLiteral("Replay a capture file…")));
        return asked;
    };
    EXPECT_EQ(chooseThrough([](QLineEdit& name) { QTest::keyClick(&name, Qt::Key_Escape); }),
              QStringLiteral("Replay a capture"));
    EXPECT_EQ(onDisk("accessory"), "sim:loop");
    EXPECT_EQ(settings->testerState()->text(), QStringLiteral("Connected: sim:loop"));
    const QString asked = chooseThrough([&](QLineEdit& name) {
        name.setText(QString::fromStdString(capture.string()));
        QTest::keyClick(&name, Qt::Key_Return);
    });
    EXPECT_EQ(asked, QStringLiteral("Replay a capture"));
    ASSERT_TRUE(waitUntil([&] { return unit() == "MΩ" && value() == "25.3"; }))
        << unit().toStdString() << " " << value().toStdString();
    const auto connected = EAAccessoryManager::sharedAccessoryManager().connectedAccessories();
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected.front()->name(), "replay:" + capture.string() + "@4");
    EXPECT_EQ(onDisk("accessory"), "replay:" + capture.string() + "@4");
}

} // namespace
} // namespace norvalis::test
