#include "platform/accessory/EASession.h"
#include "platform/accessory/bluez/BluezAccessoryBackend.h"
#include "platform/accessory/bluez/SystemBus.h"
#include "tests/platform/bluez/BluezStandIn.h"
#include "tests/platform/bluez/SilentBus.h"
#include "tests/platform/support/AccessoryFixture.h"
#include "tests/platform/support/NotificationRecorder.h"
#include "tests/platform/support/StreamCollector.h"

#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace norvalis {
namespace {

using test::BluezStandIn;
using test::NotificationRecorder;
using test::waitUntil;
using namespace std::chrono_literals;

// Holds no zero byte, so the view made from the literal covers all three bytes; a zero inside
// would cut it short.
constexpr std::string_view kFrameMarker = "\x7e\x0d\x1e";
// Attempts that only a connect of the device brings (never the back-off within a test).
constexpr BluezAccessoryBackend::Timing kOnlyOnEvents{60s, 60s, 10ms};

class BluezBackendTest : public test::AccessoryFixture {
protected:
    void SetUp() override
    {
        AccessoryFixture::SetUp();
        // Has to come before any addUri("bluez..."), which picks the backend by its scheme; add()
        // constructs the backend itself.
        BluezAccessoryBackend::registerScheme();
        manager().registerForLocalNotifications();
    }

    // Goes past the URI so that a test can choose the timing. The default empty address names no
    // device, and the tests then expect the paired tester to be found.
    void add(BluezAccessoryBackend::Timing timing, const std::string& address = {})
    {
        manager().addBackend(std::make_unique<BluezAccessoryBackend>(address, timing));
    }

    bool framesArrive(test::StreamCollector& collector)
    {
        // Searches everything collected so far on each poll, so a marker split over two reads is
        // still found.
        return waitUntil([&] {
            const std::string_view bytes(reinterpret_cast<const char*>(collector.bytes.data()), collector.bytes.size());
            return bytes.find(kFrameMarker) != std::string_view::npos;
        });
    }

    std::size_t linesWith(const std::string& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice counts once.
        return std::count_if(logLines.begin(), logLines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // Both lists grow for the whole test, and resetting the manager does not clear them, so
    // expected sizes are totals since SetUp.
    NotificationRecorder connects{EAAccessoryDidConnectNotification};
    NotificationRecorder disconnects{EAAccessoryDidDisconnectNotification};
};

TEST_F(BluezBackendTest, ThePairedTesterConnectsThroughTheRegisteredProfileAndItsFramesArrive)
{
    BluezStandIn bluez(BluezStandIn::simulatorFeed());
    addUri("bluez");
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
    const auto accessory = accessoryOf(connects.received[0]);
    EXPECT_EQ(accessory->name(), "QV7310 Tester");
    EXPECT_EQ(accessory->protocolStrings(), std::vector<std::string>{kTesterProtocol});
    test::StreamCollector collector(EASession::initWithAccessory(accessory, kTesterProtocol));
    EXPECT_TRUE(framesArrive(collector));
    EXPECT_FALSE(accessory->backend()->hasSpaceAvailable()); // nothing is ever sent to the tester

    // One client profile, registered before the first connect, which was the tester's only.
    const QJsonArray calls = bluez.calls();
    const auto method = [](const QJsonValue& call) { return call[QStringLiteral("method")].toString(); };
    const auto registered = std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return method(c) == "RegisterProfile"; });
    const auto connected = std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return method(c) == "ConnectProfile"; });
    ASSERT_NE(registered, calls.end());
    ASSERT_NE(connected, calls.end());
    // The recorded list is in call order, so comparing positions compares times.
    EXPECT_LT(registered - calls.begin(), connected - calls.begin());
    EXPECT_EQ((*registered)[QStringLiteral("uuid")].toString().toStdString(), BluezObjects::kSerialPortUuid);
    const QJsonObject options = (*registered)[QStringLiteral("options")].toObject();
    // The whole object is compared, so an additional option fails here just as a missing one does.
    EXPECT_EQ(options, (QJsonObject{{"Role", "client"}, {"Name", "Norvalis"}, {"AutoConnect", true}}));
    EXPECT_EQ(bluez.count("RegisterProfile"), 1);
    // The total equals the tester's own count only if no other device was tried.
    EXPECT_EQ(bluez.count("ConnectProfile"), bluez.count("ConnectProfile", BluezStandIn::kTester));

    // The tester removed: a disconnect, and neither the headset nor the unpaired tester is tried.
    bluez.removeDevice(BluezStandIn::kTester);
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    EXPECT_TRUE(logged("bluez: device went away"));
    bluez.setDeviceProperty(BluezStandIn::kHeadset, "Connected", true);
    bluez.setDeviceProperty(BluezStandIn::kUnpaired, "Connected", true);
    // Proves an absence, so a pass takes the full 1.5 s. The limit is 1 because the tester's own
    // connect is already in the list.
    EXPECT_FALSE(waitUntil([&] { return bluez.count("ConnectProfile") > 1; }, 1500ms));
    EXPECT_EQ(connects.received.size(), 1u);
}

TEST_F(BluezBackendTest, AClosedLinkIsADisconnectAndTheDeviceConnectingAgainBringsItBackUnderItsConnectionId)
{
    BluezStandIn bluez(BluezStandIn::simulatorFeed());
    add(kOnlyOnEvents);
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
    const auto first = accessoryOf(connects.received[0]);

    bluez.dropLink(BluezStandIn::kTester, false); // the far end closes; the device stays connected
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    EXPECT_TRUE(logged("bluez: device went away")) << ::testing::PrintToString(logLines);
    EXPECT_TRUE(logged("accessory disconnected: QV7310 Tester (connection " + std::to_string(first->connectionID()) + ")"));
    EXPECT_TRUE(manager().connectedAccessories().empty());

    // The dropped link left Connected true, so it has to turn false first; otherwise setting it to
    // true would change nothing and bring no attempt.
    bluez.setDeviceProperty(BluezStandIn::kTester, "Connected", false);
    bluez.setDeviceProperty(BluezStandIn::kTester, "Connected", true); // back in reach
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 2; }));
    const auto again = accessoryOf(connects.received[1]);
    // A reconnect makes a new accessory object, but the connection ID is carried over from the
    // first.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->connectionID(), first->connectionID());
    test::StreamCollector collector(EASession::initWithAccessory(again, kTesterProtocol));
    EXPECT_TRUE(framesArrive(collector));

    bluez.dropLink(BluezStandIn::kTester, true); // out of reach: Connected turns false
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 2; }));
    EXPECT_EQ(bluez.count("ConnectProfile"), 2);
}

TEST_F(BluezBackendTest, BlueZLeavingAndComingBackRegistersTheProfileAgainAndTheFramesResume)
{
    BluezStandIn bluez(BluezStandIn::simulatorFeed());
    add(kOnlyOnEvents);
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));

    bluez.stop();
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return logged("BlueZ is not running"); }));

    ASSERT_TRUE(bluez.start()); // a new BlueZ that knows nothing of us
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 2; }));
    // The new process answers with its own list, so 1 means registered once with this BlueZ, not
    // once in the whole test.
    EXPECT_EQ(bluez.count("RegisterProfile"), 1);
    test::StreamCollector collector(EASession::initWithAccessory(accessoryOf(connects.received[1]), kTesterProtocol));
    EXPECT_TRUE(framesArrive(collector));
    EXPECT_EQ(linesWith("BlueZ is not running"), 1u);
}

TEST_F(BluezBackendTest, AFailingConnectIsRetriedOnTheBackOffOnly)
{
    BluezStandIn bluez;
    bluez.setFailure(BluezStandIn::kTester, "org.bluez.Error.Failed", "Host is down");
    addUri("bluez:00:11:22:33:44:55");
    ASSERT_TRUE(waitUntil([&] { return bluez.count("ConnectProfile") == 1; }));
    // The condition is never true, which makes this a plain 20 s wait that starts once the first
    // attempt has been seen.
    waitUntil([] { return false; }, 20s);

    // Attempts 1, 2, 4 and 8 s apart: five in 20 s.
    std::vector<double> times;
    for (const auto& call : bluez.calls())
        if (call[QStringLiteral("method")] == "ConnectProfile")
            times.push_back(call[QStringLiteral("time")].toDouble());
    // With those gaps the attempts fall at about 0, 1, 3, 7 and 15 s; another doubling would put
    // the sixth at 31 s, well past the wait.
    ASSERT_EQ(times.size(), 5u);
    // The expected gap doubles: i = 1 gives 1 << 0 = 1 s, i = 4 gives 1 << 3 = 8 s, each within
    // half a second.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], double(1 << (i - 1)), 0.5) << "gap " << i;
    // Five failed attempts, yet one line: the same reason is not logged again on each retry.
    EXPECT_EQ(linesWith("cannot connect the tester (Host is down), retrying"), 1u);
    EXPECT_TRUE(connects.received.empty());
}

TEST_F(BluezBackendTest, WhatKeepsBluetoothOffIsOneLineAndTheBackendWaitsForIt)
{
    struct Case {
        QStringList options;
        std::string line;
    };
    // The order matters: connects is not cleared between cases, and the size of 1 awaited after
    // power-on holds because the case without an adapter never connects.
    const Case cases[] = {
        {{"--no-adapter"}, "bluez: no Bluetooth adapter; waiting for one"},
        {{"--powered-off"}, "bluez: the Bluetooth adapter is powered off; waiting for it to be powered on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        logLines.clear();
        BluezStandIn bluez(c.options + BluezStandIn::simulatorFeed());
        add(kOnlyOnEvents);
        ASSERT_TRUE(waitUntil([&] { return logged(c.line); }));
        EXPECT_FALSE(waitUntil([&] { return bluez.count("ConnectProfile") > 0; }, 500ms));
        if (c.options.contains("--powered-off")) {
            bluez.setAdapterPowered(true);
            ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
        }
        EXPECT_EQ(linesWith(c.line), 1u);
        manager().reset();
        manager().registerForLocalNotifications();
    }
}

TEST_F(BluezBackendTest, WithoutBlueZOrABusItSaysSoOnceAndWaitsForBlueZToCome)
{
    {
        const QByteArray nowhere = "unix:path=/nonexistent/norvalis-test-bus";
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
        add(kOnlyOnEvents);
        // Nothing is waited for here, so the line has to be logged before add() returns.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("bluez: no system bus at " + nowhere.toStdString()), std::string::npos) << logLines[0];
        manager().reset();
        manager().registerForLocalNotifications();
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    logLines.clear();
    // With false the bus runs but nothing on it owns org.bluez, unlike the block above, where
    // there is no bus at all.
    BluezStandIn bluez(BluezStandIn::simulatorFeed(), false);
    add(kOnlyOnEvents);
    ASSERT_TRUE(waitUntil([&] { return logged("BlueZ is not running"); }));
    // Lets queued events run first, so that a surplus line would show in the exact comparison
    // below.
    test::processPending();
    EXPECT_EQ(logLines, std::vector<std::string>{"bluez: BlueZ is not running (no org.bluez on the system bus); waiting for it"});
    ASSERT_TRUE(bluez.start()); // BlueZ starts after the program, as at boot
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
}

// A bus that takes the connection and never answers holds the backend (and the window that
// adds it) only for the open's limit, and says so once.
TEST_F(BluezBackendTest, ASilentBusIsOneLineAfterTheOpensLimit)
{
    test::SilentBus silent;
    const auto start = std::chrono::steady_clock::now();
    add(kOnlyOnEvents);
    // add() itself blocks while the bus is silent, so the time is taken around it; the 5 s are
    // slack for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, SystemBus::kAnswerTimeout + 5s);
    test::processPending();
    EXPECT_EQ(logLines, std::vector<std::string>{"bluez: system bus at " + silent.pathAddress()
                                                 + " does not answer (nothing in 3 s); Bluetooth stays off"});
}

int openDescriptors()
{
    // The iterator's own descriptor may be counted too, but equally in both readings, so only the
    // difference between two calls means something.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Under AddressSanitizer its leak check at exit covers the memory of every cycle.
TEST_F(BluezBackendTest, TwoHundredConnectsAndDisconnectsLeaveNoDescriptorBehind)
{
    BluezStandIn bluez;
    add({60s, 60s, 0ms});
    // One cycle waits for the nth connect, opens a session, drops the link under it and waits for
    // the nth disconnect. It ends by setting Connected again, so connect n + 1 is already on its
    // way.
    const auto cycle = [&](std::size_t n) {
        if (!waitUntil([&] { return connects.received.size() == n; }))
            return false;
        test::StreamCollector collector(EASession::initWithAccessory(accessoryOf(connects.received.back()), kTesterProtocol));
        bluez.dropLink(BluezStandIn::kTester, true);
        if (!waitUntil([&] { return disconnects.received.size() == n; }))
            return false;
        bluez.setDeviceProperty(BluezStandIn::kTester, "Connected", true);
        return true;
    };
    // A first cycle before the baseline keeps descriptors that are opened once and then kept out
    // of the comparison.
    ASSERT_TRUE(cycle(1));
    const int before = openDescriptors();
    // n runs from 2 to 201, which is 200 cycles after the baseline.
    for (std::size_t n = 2; n <= 201; ++n)
        ASSERT_TRUE(cycle(n)) << "cycle " << n;
    // Cycle 201 left the device connected, so connect 202 is awaited and dropped; the last reading
    // then follows a disconnect, as the baseline did.
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 202; }));
    bluez.dropLink(BluezStandIn::kTester, true);
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 202; }));
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(accessoryOf(connects.received.back())->connectionID(), accessoryOf(connects.received[0])->connectionID());
}

} // namespace
} // namespace norvalis
