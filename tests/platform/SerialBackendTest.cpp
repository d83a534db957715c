/*
 * Drives the serial backend with pseudo-terminals in place of real devices. The backend watches
 * one path: while a character device is there the manager lists an accessory, and when the node
 * goes or the line hangs up that accessory disconnects. The link lets a test make the node come
 * and go without touching the terminal behind it. Sessions opened on the accessory carry bytes
 * between its streams and the terminal. Connects are announced once notifications have been
 * registered for, so tests that count them register before adding the backend.
 */
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/SerialAccessoryBackend.h"
#include "tests/platform/support/AccessoryFixture.h"
#include "tests/platform/support/NotificationRecorder.h"
#include "tests/platform/support/DeviceLink.h"
#include "tests/platform/support/PseudoTerminal.h"
#include "tests/platform/support/StreamCollector.h"

#include <fstream>
#include <numeric>

namespace norvalis {
namespace {

using test::NotificationRecorder;
using test::waitUntil;

class SerialBackendTest : public test::AccessoryFixture {
protected:
    // Checks the node every 20 ms so that tests need not wait half a second per change.
    void addSerial(const std::string& path)
    {
        manager().addBackend(std::make_unique<SerialAccessoryBackend>(path, 115200, std::chrono::milliseconds(20)));
    }

    // The recorders are built with the fixture, so they listen before a test adds its first
    // backend.
    NotificationRecorder connects{EAAccessoryDidConnectNotification};
    NotificationRecorder disconnects{EAAccessoryDidDisconnectNotification};
    test::DeviceLink link;
};

std::vector<std::uint8_t> everyByteValue()
{
    std::vector<std::uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

TEST_F(SerialBackendTest, TheDeviceComesAndGoesWithItsNodeAndGetsANewConnectionIdEachTime)
{
    test::PseudoTerminal first;
    ASSERT_TRUE(first.valid());
    link.pointAt(first.slavePath());
    // Registration has to come first: the connect happens inside addSerial and would not be
    // recorded without it.
    manager().registerForLocalNotifications();
    addSerial(link.path());

    // Present at start: connected at once, before the event loop ran.
    ASSERT_EQ(connects.received.size(), 1u);
    const auto accessory = accessoryOf(connects.received[0]);
    EXPECT_EQ(accessory->name(), "serial:" + link.path().string() + "@115200");
    EXPECT_EQ(accessory->protocolStrings(), std::vector<std::string>{kTesterProtocol});
    EXPECT_EQ(manager().connectedAccessories(), std::vector{accessory});

    link.remove(); // the node goes away
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    EXPECT_EQ(accessoryOf(disconnects.received[0]), accessory);
    EXPECT_FALSE(accessory->isConnected());
    EXPECT_TRUE(manager().connectedAccessories().empty());

    test::PseudoTerminal second;
    link.pointAt(second.slavePath()); // it comes back
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 2; }));
    const auto again = accessoryOf(connects.received[1]);
    // IDs grow from one connection to the next, so the old accessory and the new one can be told
    // apart even though both came from the same path.
    EXPECT_GT(again->connectionID(), accessory->connectionID());

    second.close(); // a hang-up with the node still named
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 2; }));
    EXPECT_EQ(accessoryOf(disconnects.received[1]), again);
    EXPECT_TRUE(logged("device went away"));
}

TEST_F(SerialBackendTest, AMissingDeviceConnectsWhenItAppearsAndIsLoggedOnce)
{
    manager().registerForLocalNotifications();
    addSerial(link.path());
    EXPECT_TRUE(manager().connectedAccessories().empty());

    test::PseudoTerminal terminal;
    // Waiting for a log line makes sure the backend has found the node missing before the link
    // appears.
    ASSERT_TRUE(waitUntil([&] { return logLines.size() >= 1; }));
    link.pointAt(terminal.slavePath());
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
    // The node is looked at every 20 ms, so it can be found missing many times over; the line must
    // still come once.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("device not available") != std::string::npos; }),
              1);
}

TEST_F(SerialBackendTest, ARegularFileIsNoSerialDevice)
{
    const std::filesystem::path file = link.folder() / "plain";
    std::ofstream(file) << "not a device";
    addSerial(file);
    EXPECT_TRUE(manager().connectedAccessories().empty());
    EXPECT_TRUE(logged("not a character device"));
}

TEST_F(SerialBackendTest, NotificationsWaitForRegistrationAndUndeclaredProtocolsStayHidden)
{
    test::PseudoTerminal terminal;
    addSerial(terminal.slavePath());
    EXPECT_TRUE(connects.received.empty()); // not asked for notifications yet
    EXPECT_EQ(manager().connectedAccessories().size(), 1u);

    // After the reset the same terminal is added again, now with a protocol list that lacks the
    // one it offers. The accessory is then neither announced, although notifications are on, nor
    // listed.
    manager().reset();
    manager().setSupportedProtocols({"com.example.other"});
    manager().registerForLocalNotifications();
    addSerial(terminal.slavePath());
    EXPECT_TRUE(connects.received.empty());
    EXPECT_TRUE(manager().connectedAccessories().empty());
}

TEST_F(SerialBackendTest, ASessionCarriesEveryByteValueUnchangedBothWays)
{
    test::PseudoTerminal terminal;
    addSerial(terminal.slavePath());
    // at(0) throws on an empty list, which fails the test instead of reading past the end.
    const auto accessory = manager().connectedAccessories().at(0);
    test::StreamCollector collector(EASession::initWithAccessory(accessory, kTesterProtocol));

    const std::vector<std::uint8_t> sent = everyByteValue(); // CR, LF, XON, XOFF, DEL included: raw mode
    // A terminal in its usual mode would alter some of these bytes, for example turn CR into LF or
    // take XON and XOFF for flow control. Comparing the whole sequence shows that none is changed,
    // added or dropped.
    ASSERT_TRUE(terminal.write(sent));
    ASSERT_TRUE(waitUntil([&] { return collector.bytes.size() >= sent.size(); }));
    EXPECT_EQ(collector.bytes, sent);

    // The output stream announces its space by an event, so the write waits for that. It must then
    // take the whole 256 bytes in one call.
    ASSERT_TRUE(waitUntil([&] { return collector.events[StreamEvent::HasSpaceAvailable] > 0; }));
    ASSERT_TRUE(collector.session().outputStream()->hasSpaceAvailable());
    EXPECT_EQ(collector.session().outputStream()->write(sent.data(), sent.size()), 256);
    EXPECT_EQ(terminal.receive(sent.size()), sent);
}

TEST_F(SerialBackendTest, ASessionNeedsAConnectedAccessoryWithTheProtocolAndNoOtherSession)
{
    test::PseudoTerminal terminal;
    link.pointAt(terminal.slavePath());
    addSerial(link.path());
    const auto accessory = manager().connectedAccessories().at(0);

    EXPECT_EQ(EASession::initWithAccessory(accessory, "com.example.other"), nullptr);
    EXPECT_TRUE(logged("does not offer protocol"));

    auto first = std::make_unique<test::StreamCollector>(EASession::initWithAccessory(accessory, kTesterProtocol));
    // The collector in first still holds the session, so a second one for the same accessory is
    // refused with a null result.
    EXPECT_EQ(EASession::initWithAccessory(accessory, kTesterProtocol), nullptr);
    EXPECT_TRUE(logged("already has an open session"));
    first.reset(); // both streams closed: the device is free again
    auto second = EASession::initWithAccessory(accessory, kTesterProtocol);
    ASSERT_NE(second, nullptr);

    link.remove();
    ASSERT_TRUE(waitUntil([&] { return !accessory->isConnected(); }));
    std::uint8_t byte = 0;
    // The session object outlives the connection of its accessory. Its stream can still be asked,
    // but a read gives -1, an error, and not 0 or old data.
    second->inputStream()->open();
    EXPECT_EQ(second->inputStream()->read(&byte, 1), -1);
    EXPECT_EQ(EASession::initWithAccessory(accessory, kTesterProtocol), nullptr);
    EXPECT_TRUE(logged("is not connected"));
}

TEST_F(SerialBackendTest, AnOpenSessionHearsTheEndOfItsDevice)
{
    test::PseudoTerminal terminal;
    addSerial(terminal.slavePath());
    test::StreamCollector collector(EASession::initWithAccessory(manager().connectedAccessories().at(0), kTesterProtocol));
    terminal.close();
    ASSERT_TRUE(waitUntil([&] { return collector.events[StreamEvent::EndEncountered] == 1; }));
    EXPECT_FALSE(collector.session().inputStream()->hasBytesAvailable());
}

} // namespace
} // namespace norvalis
