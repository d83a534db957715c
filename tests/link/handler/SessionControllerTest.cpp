// The session controller over real devices: replayed captures for exact read steps, a
// pseudo-terminal for writes and for opening twice.
#include "tests/link/handler/LinkFixture.h"

#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/InputStream.h"
#include "platform/accessory/OutputStream.h"

#include <fstream>

namespace norvalis {
namespace {

using test::waitUntil;

// Observes the controller's data notification from SetUp to TearDown and notes how many bytes it
// held at that moment, so that tests can check single read steps and, through onStep, act within
// them.
class SessionControllerTest : public test::LinkFixture {
protected:
    // A capture of `size` bytes played as fast as it is read; the controller set up for it.
    std::vector<std::uint8_t> replay(std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size);
        // i / 256 moves the pattern on by one with every block of 256, so byte 256 is 1 where byte
        // 0 is 0 and a lost or repeated block shows.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
        const auto path = devices.folder() / "capture.bin";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the backend opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        addUri("replay:" + path.string() + "@max");
        controller().setupControllerForAccessory(manager().connectedAccessories().at(0), kTesterProtocol);
        return bytes;
    }

    // What the controller held at each of its notifications.
    struct Step {
        const void* sender;
        std::size_t available;
    };
    std::vector<Step> steps;
    // Its address alone serves as the observer's identity for adding and removing.
    const int observer_ = 0;
    // Runs inside the notification, after the step is recorded; empty unless a test sets it.
    std::function<void()> onStep;

    void SetUp() override
    {
        LinkFixture::SetUp();
        NotificationCenter::defaultCenter().addObserver(&observer_, EADSessionDataReceivedNotification,
                                                        [this](const Notification& n) {
                                                            // Recorded before onStep, which may take bytes and
                                                            // change the count.
                                                            steps.push_back({n.sender, controller().readBytesAvailable()});
                                                            if (onStep)
                                                                onStep();
                                                        });
    }
    void TearDown() override
    {
        // The callback holds this, so it must be gone before the fixture is, and before the base
        // class resets the controller.
        NotificationCenter::defaultCenter().removeObserver(&observer_);
        LinkFixture::TearDown();
    }
};

TEST_F(SessionControllerTest, OneReadStepTakesEverythingWaitingAndIsAnnouncedOnce)
{
    const auto bytes = replay(300); // chunks of 128, 128 and 44 in one step
    ASSERT_TRUE(controller().openSession());
    // Opening reads nothing by itself; the bytes come once waitUntil lets the event loop run.
    EXPECT_EQ(controller().readBytesAvailable(), 0u);
    ASSERT_TRUE(waitUntil([&] { return !steps.empty(); }));

    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].sender, &controller());
    EXPECT_EQ(steps[0].available, 300u);
    // One byte too many gives nothing and takes nothing, so the 300 bytes are still there for the
    // next call.
    EXPECT_EQ(controller().readData(301), std::nullopt);
    EXPECT_EQ(controller().readBytesAvailable(), 300u);
    EXPECT_EQ(controller().readData(300), bytes);
    EXPECT_EQ(controller().readBytesAvailable(), 0u);
}

TEST_F(SessionControllerTest, ReadDataGivesAllOrNothingAndClosingDropsTheBuffer)
{
    EXPECT_EQ(controller().readBytesAvailable(), 0u); // before the first read
    // A request for zero bytes succeeds with an empty vector, not nullopt, even with no session
    // open.
    EXPECT_EQ(controller().readData(0), std::vector<std::uint8_t>{});
    const auto bytes = replay(9);
    ASSERT_TRUE(controller().openSession());
    ASSERT_TRUE(waitUntil([&] { return controller().readBytesAvailable() == 9; }));
    EXPECT_EQ(controller().readData(10), std::nullopt);
    EXPECT_EQ(controller().readBytesAvailable(), 9u);
    // Takes from the front: 9 - 4 leaves 5, which closing then drops.
    EXPECT_EQ(controller().readData(4), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(controller().readBytesAvailable(), 5u);

    controller().closeSession();
    EXPECT_EQ(controller().readBytesAvailable(), 0u);
    EXPECT_EQ(controller().session(), nullptr);
    controller().closeSession(); // nothing open: harmless
    EXPECT_EQ(controller().readBytesAvailable(), 0u);
    EXPECT_EQ(controller().readData(0), std::vector<std::uint8_t>{});
    EXPECT_NE(controller().accessory(), nullptr); // the setup stays
    EXPECT_EQ(controller().protocolString(), kTesterProtocol);
}

TEST_F(SessionControllerTest, AReadStepStopsAtItsLimitAndTheRestFollowsInOrder)
{
    const auto bytes = replay(200000);
    std::vector<std::uint8_t> received;
    // Emptying the buffer in each notification makes the recorded count the size of one step and
    // not a running total.
    onStep = [&] {
        // Asks for exactly what is held, so the result has a value and can be dereferenced.
        const auto taken = controller().readData(controller().readBytesAvailable());
        received.insert(received.end(), taken->begin(), taken->end());
    };
    ASSERT_TRUE(controller().openSession());
    ASSERT_TRUE(waitUntil([&] { return received.size() == bytes.size(); }));
    EXPECT_EQ(received, bytes);
    ASSERT_GE(steps.size(), 4u);
    for (const Step& step : steps)
        EXPECT_LE(step.available, EADSessionController::kMostBytesPerReadStep);
    // 200000 bytes are waiting, more than one step may take, so the first step is filled to the
    // limit.
    EXPECT_EQ(steps[0].available, EADSessionController::kMostBytesPerReadStep);
}

// Pieces taken from the front, bytes read after them, and everything taken into memory the
// caller already holds: the order is kept throughout.
TEST_F(SessionControllerTest, BytesTakenInPiecesAndAtOnceKeepTheirOrder)
{
    test::PseudoTerminal tester;
    addSerial(tester.slavePath());
    controller().setupControllerForAccessory(manager().connectedAccessories().at(0), kTesterProtocol);
    ASSERT_TRUE(controller().openSession());
    std::vector<std::uint8_t> sent(300);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7);
    const auto part = [&](std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(sent.begin() + static_cast<std::ptrdiff_t>(from),
                                         sent.begin() + static_cast<std::ptrdiff_t>(to));
    };

    ASSERT_TRUE(tester.write(part(0, 100)));
    ASSERT_TRUE(waitUntil([&] { return controller().readBytesAvailable() == 100; }));
    // Three pieces of 30 leave 10 of the 100 bytes; the next 200 join behind them, which makes
    // 210.
    for (std::size_t from = 0; from < 90; from += 30)
        EXPECT_EQ(controller().readData(30), part(from, from + 30));
    ASSERT_TRUE(tester.write(part(100, 300)));
    ASSERT_TRUE(waitUntil([&] { return controller().readBytesAvailable() == 210; }));

    std::vector<std::uint8_t> into = {1, 2, 3};
    EXPECT_FALSE(controller().readData(211, into));
    EXPECT_EQ(into, (std::vector<std::uint8_t>{1, 2, 3}));
    // The old contents are replaced and not appended to. These 10 bytes are the rest of the first
    // write, so they come before the second.
    ASSERT_TRUE(controller().readData(10, into));
    EXPECT_EQ(into, part(90, 100));
    ASSERT_TRUE(controller().readData(200, into));
    EXPECT_EQ(into, part(100, 300));
    EXPECT_EQ(controller().readBytesAvailable(), 0u);

    ASSERT_TRUE(tester.write(part(0, 50)));
    ASSERT_TRUE(waitUntil([&] { return controller().readBytesAvailable() == 50; }));
    ASSERT_TRUE(controller().readData(50, into)); // all at once, into memory used before
    EXPECT_EQ(into, part(0, 50));
    EXPECT_EQ(controller().readData(0), std::vector<std::uint8_t>{});
}

TEST_F(SessionControllerTest, OpeningAgainClosesTheOpenSessionFirst)
{
    test::PseudoTerminal tester;
    addSerial(tester.slavePath());
    const auto accessory = manager().connectedAccessories().at(0);
    controller().setupControllerForAccessory(accessory, kTesterProtocol);
    ASSERT_TRUE(controller().openSession());
    // Kept so that the old session's streams can be looked at after the second open.
    const auto first = controller().session();
    EXPECT_EQ(accessory->delegate(), &controller());

    ASSERT_TRUE(controller().openSession());
    const auto second = controller().session();
    ASSERT_NE(second, first);
    // Closed, unscheduled and without a delegate, the old streams can no longer pass events to the
    // controller the new session uses.
    for (Stream* stream : {static_cast<Stream*>(first->inputStream().get()), static_cast<Stream*>(first->outputStream().get())}) {
        EXPECT_FALSE(stream->isOpen());
        EXPECT_FALSE(stream->isScheduled());
        EXPECT_EQ(stream->delegate(), nullptr);
    }
    EXPECT_TRUE(second->inputStream()->isOpen());
    EXPECT_EQ(second->inputStream()->delegate(), &controller());

    ASSERT_TRUE(tester.write({1, 2, 3}));
    ASSERT_TRUE(waitUntil([&] { return controller().readBytesAvailable() == 3; }));
}

TEST_F(SessionControllerTest, OpeningFailsWithoutAUsableAccessory)
{
    EXPECT_FALSE(controller().openSession());
    EXPECT_TRUE(logged("creating session failed"));

    test::PseudoTerminal tester;
    addSerial(tester.slavePath());
    controller().setupControllerForAccessory(manager().connectedAccessories().at(0), "com.example.other");
    // The first failure logged the same message, so the log is cleared to make the check below
    // count for the second one.
    logLines.clear();
    EXPECT_FALSE(controller().openSession());
    EXPECT_EQ(controller().session(), nullptr);
    EXPECT_TRUE(logged("creating session failed"));
    EXPECT_TRUE(logged("does not offer protocol"));
}

TEST_F(SessionControllerTest, WritesThatDoNotFitAtOnceAreSentAsSpaceComes)
{
    test::PseudoTerminal tester;
    addSerial(tester.slavePath());
    controller().setupControllerForAccessory(manager().connectedAccessories().at(0), kTesterProtocol);
    ASSERT_TRUE(controller().openSession());

    std::vector<std::uint8_t> queued(512 * 1024); // far more than the terminal holds
    // The period 253 shares no factor with block sizes that are powers of two, so a lost or
    // repeated block would change the data.
    for (std::size_t i = 0; i < queued.size(); ++i)
        queued[i] = static_cast<std::uint8_t>(i % 253);
    controller().writeData(queued);
    // Reading makes room in the terminal, so the bytes writeData could not place at once follow in
    // their original order.
    EXPECT_EQ(tester.receive(queued.size()), queued);
}

} // namespace
} // namespace norvalis
