// The connection indicator, from notifications and from a real accessory link.
#include "link/BluetoothConnect.h"
#include "frame/FrameBuilder.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "live/ConnectionIndicator.h"
#include "live/VerdictBadge.h"
#include "tests/cli/CommandRun.h"
#include "tests/live/model/Readings.h"
#include "tests/platform/support/TemporaryFolder.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include <fstream>
#include <future>
#include <iterator>

namespace norvalis::test {
namespace {

void announce(const char* state)
{
    NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, state);
}

bool connectedLook(MainViewController& s)
{
    const ConnectionIndicator& c = *s.connectionIndicator();
    return c.lblNoCon()->isHidden() && c.btnHelp()->isHidden() && c.leftAnimaImg()->isAnimating()
           && c.rightAnimaImg()->isAnimating();
}

bool disconnectedLook(MainViewController& s)
{
    const ConnectionIndicator& c = *s.connectionIndicator();
    return !c.lblNoCon()->isHidden() && !c.btnHelp()->isHidden() && !c.leftAnimaImg()->isAnimating()
           && !c.rightAnimaImg()->isAnimating()
           && c.leftAnimaImg()->currentImageName() == "izan_home_lightning_l4.png"
           && c.rightAnimaImg()->currentImageName() == "izan_home_lightning_r4.png";
}

// An insulation frame whose main reading is raw/10 MΩ.
std::array<std::uint8_t, 36> insulationFrame(std::uint16_t raw)
{
    FrameParts parts;
    parts.function = '2';
    parts.settings = {2, 0, 1, 2, 0};
    parts.values[0] = {raw, FrameBuilder::status(false, 0, 1)};
    parts.values[1] = {512, FrameBuilder::status(false, 0, 0)};
    return FrameBuilder::build(parts);
}

// Writes insulation frames of these raw readings to `path` and connects a replay of them at
// `rate` frames a second.
::testing::AssertionResult connectReplay(const std::filesystem::path& path, const std::vector<std::uint16_t>& raws,
                                         int rate)
{
    {
        std::ofstream out(path, std::ios::binary);
        for (std::uint16_t raw : raws) {
            const auto frame = insulationFrame(raw);
            out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        }
    }
    std::string error;
    AccessoryBackendRegistry::registerPlatformSchemes();
    auto backend = AccessoryBackendRegistry::create("replay:" + path.string() + "@" + std::to_string(rate), &error);
    if (!backend)
        return ::testing::AssertionFailure() << error;
    EAAccessoryManager::sharedAccessoryManager().addBackend(std::move(backend));
    return ::testing::AssertionSuccess();
}

using LiveScreenConnection = LiveScreenTest;

TEST_F(LiveScreenConnection, statesOneThenZero)
{
    MainViewController& s = load();
    ASSERT_TRUE(disconnectedLook(s));
    announce("1");
    EXPECT_EQ(s.bluestate(), 1);
    EXPECT_TRUE(connectedLook(s));
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(kBlueStateKey), 1);

    std::vector<ReadingRecord> sequence;
    for (const char* value : {"1", "2", "15"})
        sequence.push_back(withAlarm(rcdAutoReading(true, value)));
    show(sequence);
    ASSERT_FALSE(s.blueImage()->isHidden());

    announce("0");
    EXPECT_EQ(s.bluestate(), 0);
    EXPECT_TRUE(disconnectedLook(s));
    EXPECT_TRUE(s.blueImage()->isHidden());
    for (DisplayLabel label : {DisplayLabel::D1Value, DisplayLabel::D2Unit, DisplayLabel::RCD1Row, DisplayLabel::RCD6Unit})
        EXPECT_TRUE(s.label(label)->isHidden()) << displayLabelName(label);
    EXPECT_FALSE(s.functionLabel(6)->autoFillBackground());
    // A written trip time keeps its text, hidden until the next reading.
    EXPECT_EQ(s.label(DisplayLabel::RCD1Value)->text(), "15");
    EXPECT_TRUE(s.label(DisplayLabel::RCD1Value)->isHidden());
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(kBlueStateKey), 0);
    ASSERT_NE(logIndex("状态:1"), -1);
    EXPECT_NE(logIndex("状态:0", logIndex("状态:1")), -1);
}

// The start-up look is finished when the screen is first painted (not before): the lightning
// stills drawn and the message fitted to its width.
TEST_F(LiveScreenConnection, theDisconnectedLookIsDrawnWhenFirstPainted)
{
    MainViewController& s = load();
    const ConnectionIndicator& c = *s.connectionIndicator();
    ASSERT_TRUE(disconnectedLook(s));
    s.grab();
    EXPECT_FALSE(c.leftAnimaImg()->pixmap().isNull());
    EXPECT_EQ(c.rightAnimaImg()->pixmap().cacheKey(), ui::Images::named("izan_home_lightning_r4.png").cacheKey());
    ui::Label& message = *c.lblNoCon();
    EXPECT_TRUE(message.shrinkToFit());
    EXPECT_LE(QFontMetricsF(message.font()).horizontalAdvance(message.text()), message.contentsRect().width());
}

TEST_F(LiveScreenConnection, otherStatesOnlyStoreAndLog)
{
    MainViewController& s = load();
    announce("1");
    announce("7");
    EXPECT_EQ(s.bluestate(), 7);
    EXPECT_TRUE(connectedLook(s));
    EXPECT_NE(logIndex("状态:7"), -1);
}

TEST_F(LiveScreenConnection, readingsFromATesterConnectedBeforeLoad)
{
    // Paced, so the tester is still there while the readings arrive.
    ASSERT_TRUE(connectReplay(documents.folder() / "capture.bin", {100, 200, 253}, 20));

    MainViewController& s = load();
    EXPECT_TRUE(connectedLook(s)) << "the start-up search found the tester before the screen observed";
    s.blueConnect()->setDisconnectPause(std::chrono::milliseconds(0));
    ASSERT_TRUE(waitUntil([&] { return s.label(DisplayLabel::D1Value)->text() == "25.3"; }));
    EXPECT_FALSE(s.label(DisplayLabel::D1Value)->isHidden());
    EXPECT_TRUE(s.functionLabel(1)->autoFillBackground());
    EXPECT_EQ(s.functionLabel(1)->palette().color(QPalette::Window), MainViewController::kHighlightColor);
    // The end of the capture is the tester going away.
    ASSERT_TRUE(waitUntil([&] { return disconnectedLook(s); }));
    EXPECT_TRUE(s.label(DisplayLabel::D1Value)->isHidden());
    EXPECT_EQ(s.label(DisplayLabel::D1Value)->text(), "25.3");
    EXPECT_EQ(s.bluestate(), 0);
}

// The pause after the tester went away never holds up the window: the disconnect is shown at
// once, the session closes after the pause with the event loop running meanwhile, a reconnect
// during the pause closes it first, and a window closed during the pause waits for nothing.
TEST_F(LiveScreenConnection, thePauseAfterADisconnectLeavesTheEventLoopRunning)
{
    MainViewController& s = load();
    BluetoothConnect& link = *s.blueConnect();
    link.setDisconnectPause(std::chrono::milliseconds(300));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(connectReplay(documents.folder() / ("capture" + std::to_string(round)), {100, 200}, 50));
        ASSERT_TRUE(waitUntil([&] { return s.bluestate() == 1; }));
        ASSERT_TRUE(waitUntil([&] { return s.bluestate() == 0; }));
        EXPECT_TRUE(link.closePending()) << "the disconnect returned before the pause";
        EXPECT_NE(link.measuredevice(), nullptr);
    }
    // The second connect closed the first session at once; the second closes after its pause.
    ASSERT_TRUE(waitUntil([&] { return !link.closePending(); }));
    EXPECT_EQ(link.measuredevice(), nullptr);

    ASSERT_TRUE(connectReplay(documents.folder() / "capture-last", {100}, 50));
    ASSERT_TRUE(waitUntil([&] { return s.bluestate() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return link.closePending(); }));
    ui::Window::shutdown(); // the screen and its link go during the pause
    QTest::qWait(400);      // past the pause: nothing of theirs runs
    screen = nullptr;
}

// norvalis-cli settings writes while the window's link connects and disconnects three times,
// each change of link state writing the window's own setting: every key the CLI set stays, the
// window's state is stored beside them, and the next reading is judged by the limit the CLI set.
TEST_F(LiveScreenConnection, settingsTheCliWritesMeanwhileSurviveAndTakeEffect)
{
    TemporaryFolder config;
    const auto file = config.path() / "norvalis" / "defaults.conf";
    UserDefaults::resetStandardUserDefaults(file);
    const std::string cli = "XDG_CONFIG_HOME=" + CommandRun::quote(config.path().string()) + " " + NORVALIS_CLI
                            + " settings ";
    MainViewController& s = load();
    s.blueConnect()->setDisconnectPause(std::chrono::milliseconds(0));

    const std::vector<std::pair<std::string, std::string>> written = {
        {"mailServer", "smtp://127.0.0.1:2525"}, {"mailFrom", "site@example.org"}, {"scale", "2"},
        {"rcdRatedCurrent", "30"}, {"breakingCapacity", "6000"}, {"mailUser", "olvan"}};
    auto writer = std::async(std::launch::async, [&] {
        std::string failures;
        for (const auto& [key, value] : written) {
            const CommandRun run = CommandRun::run(cli + key + " " + CommandRun::quote(value));
            if (run.exitCode != 0)
                failures += key + ": " + run.err;
        }
        return failures;
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(connectReplay(config.path() / ("capture" + std::to_string(round)), {100, 200}, 50));
        ASSERT_TRUE(waitUntil([&] { return s.bluestate() == 1; }));
        ASSERT_TRUE(waitUntil([&] { return s.bluestate() == 0; }));
    }
    EXPECT_EQ(writer.get(), "");

    UserDefaults stored(file);
    for (const auto& [key, value] : written)
        EXPECT_EQ(stored.stringForKey(key), value) << key;
    EXPECT_EQ(stored.integerForKey(kBlueStateKey), 0);

    // The limit set now judges the next reading (0.12 Ω).
    FrameParts lowOhm;
    lowOhm.function = '3';
    lowOhm.settings = {2, 1, 0, 1, 0};
    lowOhm.values[0] = {12, FrameBuilder::status(false, 0, 2)};
    lowOhm.values[1] = {210, FrameBuilder::status(false, 0, 0)};
    VerdictBadge& badge = *s.verdictBadge();
    setLinkState("1");
    s.blueConnect()->analyticalData(FrameBuilder::buildText(lowOhm));
    EXPECT_TRUE(badge.isHidden()) << "no continuity limit yet";
    ASSERT_EQ(CommandRun::run(cli + "continuityMax 0.1").exitCode, 0);
    s.blueConnect()->analyticalData(FrameBuilder::buildText(lowOhm));
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.utf8Text(), "FAIL") << badge.toolTip().toStdString();
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("mailFrom"), "site@example.org")
        << "the window's own store follows the file";
}

// Disconnected, the panel shows no reading beside "Not Connected": the last trip time or value
// would pass for a live one. The labels keep their texts and the captures theirs; the next
// reading after a reconnect shows them again.
TEST_F(LiveScreenConnection, theDisconnectedPanelHidesItsReadingsUntilTheNextOne)
{
    MainViewController& s = load();
    struct Case {
        std::vector<ReadingRecord> readings;
        DisplayLabel shown;
        const char* text;
    };
    const Case cases[] = {
        {{rcdAutoReading(true, "1"), rcdAutoReading(true, "2"), rcdAutoReading(true, "37.2")}, rcdValueLabel(1), "37.2"},
        {{voltageReading()}, DisplayLabel::D1Value, nullptr},
    };
    for (const Case& c : cases) {
        show(c.readings);
        ui::Label& reading = *s.label(c.shown);
        ASSERT_FALSE(reading.isHidden());
        EXPECT_TRUE(!c.text || reading.text() == c.text) << reading.text().toStdString();
        const QString text = reading.text();
        const Text results = s.model().results();

        setLinkState("0");
        EXPECT_TRUE(s.readingsHidden());
        for (int which = 0; which < kDisplayLabelCount; ++which)
            EXPECT_TRUE(s.label(DisplayLabel(which))->isHidden()) << which;
        EXPECT_EQ(reading.text(), text) << "the label keeps its text";
        EXPECT_EQ(s.model().results(), results) << "and the capture its";

        setLinkState("1");
        EXPECT_TRUE(reading.isHidden()) << "until a reading arrives";
        s.didReceive7310Data(c.readings.back(), true);
        EXPECT_FALSE(reading.isHidden());
        EXPECT_FALSE(s.readingsHidden());
    }
    const QPoint help = s.connectionIndicator()->btnHelp()->geometry().center();
    setLinkState("0");
    ui::test::click(ui::Window::instance(), help);
    EXPECT_NE(logIndex("Bluetooth connection help"), -1) << "the click reaches the help button";
}

TEST_F(LiveScreenConnection, aTesterConnectedBeforeLoadCanBeRecorded)
{
    // Four seconds of one reading: the tester stays while the record button is tapped.
    ASSERT_TRUE(connectReplay(documents.folder() / "long.bin", std::vector<std::uint16_t>(40, 253), 10));

    MainViewController& s = load();
    ASSERT_TRUE(connectedLook(s));
    ASSERT_TRUE(waitUntil([&] { return s.label(DisplayLabel::D1Value)->text() == "25.3"; }));
    tapRecord();
    EXPECT_EQ(s.array().size(), 1u);
    EXPECT_EQ(ui::Alert::current(), nullptr);
}

} // namespace
} // namespace norvalis::test
