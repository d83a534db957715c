// The link handler end to end: a pseudo-terminal or a loopback TCP peer as the tester, the
// serial or TCP backend, the accessory manager, the session controller and the decoder.
#include "tests/link/handler/LinkFixture.h"
#include "tests/platform/support/LoopbackPeer.h"

#include "platform/accessory/AccessoryBackend.h"

namespace norvalis {
namespace {

using test::PseudoTerminal;
using test::waitUntil;

class LinkHandlerTest : public test::LinkFixture {};

TEST_F(LinkHandlerTest, ATesterPresentAtStartDeliversFramesInBurstsAndByteByByteInOrder)
{
    // The terminal exists before the backend and the link start, so state 1 is announced at once
    // and no connect has to be waited for.
    PseudoTerminal tester;
    addSerial(tester.slavePath());
    startLink();

    EXPECT_EQ(states.texts(), std::vector<std::string>{"1"});
    EXPECT_EQ(storedBlueState(), 1);
    EXPECT_TRUE(logged("devicename:(serial:" + tester.slavePath() + "@9600)"));
    ASSERT_NE(controller().session(), nullptr);
    EXPECT_EQ(link.strprotocol(), kTesterProtocol);

    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint16_t i = 1; i <= 10; ++i)
        frames.push_back(frame(i));
    // The first five frames, in a single write, must be cut apart again by the handler.
    ASSERT_TRUE(tester.write(join({frames.begin(), frames.begin() + 5})));
    ASSERT_TRUE(waitForRecords(5));

    // Created after the burst so that it counts the single-byte reads and nothing before them.
    test::NotificationRecorder reads(EADSessionDataReceivedNotification);
    for (auto it = frames.begin() + 5; it != frames.end(); ++it)
        for (std::uint8_t byte : *it) {
            // Waiting for the read of one byte before writing the next keeps bytes from merging
            // into one read, so the handler has to put each frame together from single bytes.
            const std::size_t before = reads.received.size();
            ASSERT_TRUE(tester.write({byte}));
            ASSERT_TRUE(waitUntil([&] { return reads.received.size() > before; }));
        }
    ASSERT_TRUE(waitForRecords(10));

    ASSERT_EQ(collector.records.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(collector.records[i], decoded(frames[i])) << "frame " << i + 1;
        // frame() gives the value two decimals, so sequence 1 decodes to 0.01 and sequence 10 to
        // 0.10.
        EXPECT_DOUBLE_EQ(collector.records[i].ValData1.ValD1, static_cast<double>(i + 1) / 100) << "frame " << i + 1;
    }
    EXPECT_EQ(collector.successes, std::vector<bool>(10, true));
    EXPECT_TRUE(link.receiveDataString().empty());
}

TEST_F(LinkHandlerTest, GarbageOddMarkersAndInvalidFramesAreHandledAsTheBufferRulesSay)
{
    PseudoTerminal tester;
    addSerial(tester.slavePath());
    startLink();

    std::vector<std::uint8_t> invalid = frame(3);
    invalid[8] = 0x00; // sync byte wrong: the frame fails validation
    // 07 e0 d1 e0 hold the marker at an odd character position; the 72 characters from there
    // are cut as a frame like any other.
    std::vector<std::uint8_t> odd{0x07, 0xe0, 0xd1, 0xe0};
    // 37 bytes make 74 hex characters. The cut starts at the second and takes 72, which is oddText
    // (7 + 65); the last zero remains and shifts frame(4) by one character in the buffer.
    odd.resize(odd.size() + 33, 0x00);
    const std::string oddText = "7e0d1e0" + std::string(65, '0');
    const std::vector<std::uint8_t> garbage{0x00, 0x55, 0xaa, 0x7e, 0x00, 0x0d, 0x1e, 0xe0, 0xff, 0x12};

    // Written in one go, with garbage before, between and after the frames; the handler must find
    // its place again after the invalid and the odd one.
    ASSERT_TRUE(tester.write(join({{0x00, 0xff}, frame(1), garbage, frame(2), invalid, odd, frame(4), garbage})));
    ASSERT_TRUE(waitForRecords(5));

    // The invalid frame still takes its place as an empty record, so five records come from five
    // cut frames.
    const std::vector<ReadingRecord> expected{decoded(frame(1)), decoded(frame(2)), ReadingRecord{},
                                              decodedText(oddText), decoded(frame(4))};
    EXPECT_EQ(decoded(invalid), ReadingRecord{});
    ASSERT_EQ(collector.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(collector.records[i], expected[i]) << "record " << i;
    // Success is reported even for the frame that failed validation; the empty record is what
    // tells it apart.
    EXPECT_EQ(collector.successes, std::vector<bool>(5, true));
    // What follows the last frame, holding no marker, stays in the buffer.
    EXPECT_TRUE(waitUntil([&] { return link.receiveDataString() == FrameBuilder::toHex(garbage.data(), garbage.size()); }))
        << link.receiveDataString();
}

TEST_F(LinkHandlerTest, WithoutADelegateFramesAreStillConsumed)
{
    PseudoTerminal tester;
    addSerial(tester.slavePath());
    // The steps of startLink without setting the delegate.
    link.setDisconnectPause(std::chrono::milliseconds(0));
    link.initBlue();
    test::NotificationRecorder reads(EADSessionDataReceivedNotification);
    ASSERT_TRUE(tester.write(join({frame(1), frame(2)})));
    // The buffer is also empty before anything arrives, so the wait asks for a read as well.
    ASSERT_TRUE(waitUntil([&] { return !reads.received.empty() && link.receiveDataString().empty(); }));

    link.setDelegate(&collector);
    ASSERT_TRUE(tester.write(frame(3)));
    ASSERT_TRUE(waitForRecords(1));
    // The first record is frame 3: frames consumed without a delegate are not kept for a later
    // one.
    EXPECT_EQ(collector.records[0], decoded(frame(3)));
}

TEST_F(LinkHandlerTest, NoTesterAtStartIsStateZeroUntilOneConnects)
{
    // The path is given to a backend before it points at a device, so the start finds no
    // accessory.
    addSerial(devices.path());
    startLink();
    EXPECT_EQ(states.texts(), std::vector<std::string>{"0"});
    EXPECT_EQ(storedBlueState(), 0);
    EXPECT_EQ(controller().session(), nullptr);
    EXPECT_TRUE(logged("devicename:()"));

    PseudoTerminal tester;
    devices.pointAt(tester.slavePath());
    ASSERT_TRUE(waitUntil([&] { return controller().session() != nullptr; }));
    // The leading 0 is from the start; the connect then announces 1 twice.
    EXPECT_EQ(states.texts(), (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_TRUE(logged("====连接===="));
    EXPECT_TRUE(link.connectHandled());
    EXPECT_FALSE(link.disconnectHandled());

    ASSERT_TRUE(tester.write(frame(7)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(collector.records[0], decoded(frame(7)));
}

// The tester goes away in the middle of a frame (its node removed, or a hang-up) and comes
// back on a new device: the half frame is dropped with the disconnect, since the tester starts
// again wherever it is; joined to what comes next it would be a reading that never existed.
class DeviceGoesAway : public test::LinkFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DeviceGoesAway, MidFrameAndTheHalfFrameIsNeverCompletedAfterItComesBack)
{
    const bool hangUp = GetParam();
    auto first = std::make_unique<PseudoTerminal>();
    devices.pointAt(first->slavePath());
    addSerial(devices.path());
    startLink();
    // Kept to compare connection IDs after the handler has let go of the accessory.
    const auto chosen = link.measuredevice();
    ASSERT_NE(chosen, nullptr);

    const std::vector<std::uint8_t> split = frame(11);
    // 20 of the frame's 36 bytes, which the buffer holds as 40 hex characters. Waiting for them
    // makes sure the half frame has arrived before the device goes.
    ASSERT_TRUE(first->write({split.begin(), split.begin() + 20}));
    ASSERT_TRUE(waitUntil([&] { return link.receiveDataString().size() == 40; }));

    if (hangUp)
        first->close();
    else
        devices.remove();
    ASSERT_TRUE(waitUntil([&] { return link.measuredevice() == nullptr; }));
    EXPECT_EQ(controller().session(), nullptr);
    EXPECT_EQ(controller().readBytesAvailable(), 0u);
    EXPECT_EQ(states.texts(), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(storedBlueState(), 0);
    EXPECT_TRUE(logged("====非连接===="));
    EXPECT_EQ(link.receiveDataString(), "");

    PseudoTerminal second;
    devices.pointAt(second.slavePath());
    ASSERT_TRUE(waitUntil([&] { return controller().session() != nullptr; }));
    EXPECT_EQ(states.texts(), (std::vector<std::string>{"1", "0", "1", "1"}));
    ASSERT_NE(link.measuredevice(), nullptr);
    // A higher connection ID shows this is a new connection and not the old one resumed.
    EXPECT_GT(link.measuredevice()->connectionID(), chosen->connectionID());

    // The missing 16 bytes come first: had the first 20 been kept, they would complete frame 11
    // here. Without a beginning they are skipped up to frame 12.
    ASSERT_TRUE(second.write(join({{split.begin() + 20, split.end()}, frame(12)})));
    ASSERT_TRUE(waitForRecords(1));
    // Gives an unwanted further record the chance to arrive before the count is checked.
    test::processPending();
    ASSERT_EQ(collector.records.size(), 1u);
    EXPECT_EQ(collector.records[0], decoded(frame(12)));
}

// false removes the node and true closes the terminal; the lambda turns the flag into the test's
// name.
INSTANTIATE_TEST_SUITE_P(Ways, DeviceGoesAway, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HangUp" : "NodeRemoved"; });

TEST_F(LinkHandlerTest, ASecondConnectNotificationInARowOpensNothing)
{
    test::DeviceLink secondLink;
    addSerial(devices.path());
    addSerial(secondLink.path());
    startLink();

    PseudoTerminal a, b;
    devices.pointAt(a.slavePath());
    ASSERT_TRUE(waitUntil([&] { return controller().session() != nullptr; }));
    const auto session = controller().session();
    const auto chosen = link.measuredevice();

    // Created after the first connect, so its count of 1 belongs to the second accessory.
    test::NotificationRecorder connects(EAAccessoryDidConnectNotification);
    secondLink.pointAt(b.slavePath());
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
    EXPECT_EQ(controller().session(), session);
    EXPECT_EQ(link.measuredevice(), chosen);
    EXPECT_EQ(states.texts(), (std::vector<std::string>{"0", "1", "1"}));
    // Both connects are logged, but the second adds no state and opens no session.
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "====连接===="), 2);

    // Written before a's frame, so that it would show up as the first record if b were read.
    ASSERT_TRUE(b.write(frame(1))); // the other accessory is not read
    ASSERT_TRUE(a.write(frame(2)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(collector.records[0], decoded(frame(2)));
}

TEST_F(LinkHandlerTest, ADisconnectOfAnotherAccessoryAnnouncesZeroButKeepsTheSession)
{
    PseudoTerminal a, b;
    test::DeviceLink secondLink;
    devices.pointAt(a.slavePath());
    secondLink.pointAt(b.slavePath());
    addSerial(devices.path());
    addSerial(secondLink.path());
    startLink();
    const auto chosen = link.measuredevice();
    ASSERT_EQ(chosen, manager().connectedAccessories().at(0)); // the first in the order given

    secondLink.remove();
    ASSERT_TRUE(waitUntil([&] { return states.texts().size() == 2; }));
    // State 0 goes out for the second accessory too, although the session with the first stays
    // open and keeps delivering.
    EXPECT_EQ(states.texts(), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(link.measuredevice(), chosen);
    ASSERT_NE(controller().session(), nullptr);
    EXPECT_TRUE(link.disconnectHandled());

    ASSERT_TRUE(a.write(frame(5)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(collector.records[0], decoded(frame(5)));
}

TEST_F(LinkHandlerTest, ATcpTesterThatDropsMidFrameIsFollowedBackOnReconnectWithoutTheHalfFrame)
{
    test::LoopbackPeer peer;
    addUri(peer.uri());
    startLink();
    EXPECT_EQ(states.texts(), std::vector<std::string>{"0"}); // connecting takes the event loop

    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return controller().session() != nullptr; }));
    const std::vector<std::uint8_t> split = frame(21);
    // One whole frame and 30 bytes of the next: the first gives a record, the rest stays as 60 hex
    // characters.
    ASSERT_TRUE(peer.write(join({frame(20), {split.begin(), split.begin() + 30}})));
    ASSERT_TRUE(waitForRecords(1));
    ASSERT_TRUE(waitUntil([&] { return link.receiveDataString().size() == 60; }));

    peer.closeClient();
    ASSERT_TRUE(waitUntil([&] { return controller().session() == nullptr; }));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return controller().session() != nullptr; }));
    EXPECT_EQ(link.receiveDataString(), "");
    ASSERT_TRUE(peer.write(join({{split.begin() + 30, split.end()}, frame(22)})));
    ASSERT_TRUE(waitForRecords(2));
    test::processPending();
    ASSERT_EQ(collector.records.size(), 2u);
    EXPECT_EQ(collector.records[0], decoded(frame(20)));
    EXPECT_EQ(collector.records[1], decoded(frame(22)));
    // 0 at the start, 1 twice for the connect, 0 for the drop, and 1 twice for the reconnect.
    EXPECT_EQ(states.texts(), (std::vector<std::string>{"0", "1", "1", "0", "1", "1"}));
}

} // namespace
} // namespace norvalis
