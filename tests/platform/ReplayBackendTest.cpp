/*
 * Plays captures from files, a device node and a FIFO through the replay backend and checks what
 * arrives at the other end. A replay URI names the path and, after an at sign, a rate. Adding it
 * to the manager makes an accessory appear, a session on that accessory feeds a StreamCollector,
 * and the end of the capture shows up as a disconnect notification. A capture that cannot be read
 * is reported through backendFailures and the log.
 */
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/ReplayAccessoryBackend.h"
#include "tests/platform/support/AccessoryFixture.h"
#include "tests/platform/support/NotificationRecorder.h"
#include "tests/platform/support/TemporaryFolder.h"
#include "tests/platform/support/StreamCollector.h"

#include <fstream>
#include <sys/stat.h>
#include <numeric>

namespace norvalis {
namespace {

using test::waitUntil;

class ReplayBackendTest : public test::AccessoryFixture {
protected:
    std::filesystem::path write(const std::string& name, const std::string& content)
    {
        const std::filesystem::path path = folder_.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Plays the capture through a session to its end; the bytes it delivered.
    std::vector<std::uint8_t> play(const std::string& uri)
    {
        addUri(uri);
        // An ASSERT macro cannot be used in a function that returns a value, so the size is
        // expected here and tested again below, which keeps index 0 away from an empty list.
        EXPECT_EQ(manager().connectedAccessories().size(), 1u);
        if (manager().connectedAccessories().empty())
            return {};
        test::StreamCollector collector(EASession::initWithAccessory(manager().connectedAccessories()[0], kTesterProtocol));
        EXPECT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
        EXPECT_TRUE(manager().allBackendsFinished());
        return collector.bytes;
    }

    test::TemporaryFolder folder_;
    test::NotificationRecorder disconnects{EAAccessoryDidDisconnectNotification};
};

TEST_F(ReplayBackendTest, ARawCaptureIsPlayedWholeThenTheDeviceEnds)
{
    std::string content(100000, '\0');
    // Values run from 0 to 250 and the pattern repeats after 251 bytes, which is no power of two,
    // so losing or swapping a block of, say, 4096 bytes changes the content.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 251);
    const auto path = write("capture.bin", content);
    const std::vector<std::uint8_t> played = play("replay:" + path.string() + "@max");
    EXPECT_EQ(played, std::vector<std::uint8_t>(content.begin(), content.end()));
}

TEST_F(ReplayBackendTest, AHexCaptureIgnoresWhiteSpaceAndCase)
{
    const auto path = write("capture.hex", "7E0D1E 00ff\n\t0a0D\r\n");
    EXPECT_EQ(play("replay:" + path.string() + "@max"),
              (std::vector<std::uint8_t>{0x7e, 0x0d, 0x1e, 0x00, 0xff, 0x0a, 0x0d}));
}

TEST_F(ReplayBackendTest, APacedCaptureStillDeliversEveryByte)
{
    const std::string content(3 * 36, 'x');
    const auto path = write("paced.bin", content);
    EXPECT_EQ(play("replay:" + path.string() + "@200").size(), content.size());
}

TEST_F(ReplayBackendTest, ACaptureThatCannotBeReadNeverConnectsAndCountsAsFailed)
{
    struct Bad {
        std::string path;
        std::string cause;
    };
    std::filesystem::create_directory(folder_.path() / "folder.hex");
    // Offsets count the characters of the file, spaces included: in 7e zz the first z is at 3. The
    // rate 4 in the expected texts comes from the backend, since the URI here names none.
    for (const Bad& bad : {Bad{write("odd.hex", "7e0").string(), "odd number of hexadecimal digits"},
                           Bad{write("letters.hex", "7e zz").string(), "not a hexadecimal digit at offset 3"},
                           Bad{(folder_.path() / "missing.bin").string(), "No such file or directory"},
                           Bad{(folder_.path() / "folder.hex").string(), "Is a directory"}}) {
        // Failures and log lines would add up from case to case otherwise, and the exact
        // comparisons below expect one of each.
        manager().reset();
        logLines.clear();
        addUri("replay:" + bad.path);
        EXPECT_TRUE(manager().connectedAccessories().empty()) << bad.path;
        EXPECT_TRUE(manager().allBackendsFinished()) << bad.path;
        EXPECT_EQ(manager().backendFailures(), std::vector<std::string>{"replay:" + bad.path + "@4: " + bad.cause});
        EXPECT_EQ(logLines, std::vector<std::string>{"replay:" + bad.path + "@4: cannot read the capture (" + bad.cause + ")"});
    }
}

TEST_F(ReplayBackendTest, ABadDigitPartWayPlaysWhatCameBeforeAndFails)
{
    // 200000 digits make 100000 bytes, and the x after them has offset 200000. The bytes before it
    // are delivered first, unlike the short bad captures above, which never connect.
    std::string content(200000, '0');
    content += "x";
    const auto path = write("late.hex", content);
    EXPECT_EQ(play("replay:" + path.string() + "@max").size(), 100000u);
    EXPECT_TRUE(logged("cannot read the capture further (not a hexadecimal digit at offset 200000)"));
    EXPECT_EQ(manager().backendFailures().size(), 1u);
}

TEST_F(ReplayBackendTest, AnEndlessDeviceStartsAtOnceAndPlaysAsItIsRead)
{
    // A backend that read the capture to its end before connecting would never connect here, as
    // this device has no end.
    addUri("replay:/dev/zero@max");
    ASSERT_EQ(manager().connectedAccessories().size(), 1u);
    test::StreamCollector collector(EASession::initWithAccessory(manager().connectedAccessories()[0], kTesterProtocol));
    EXPECT_TRUE(waitUntil([&] { return collector.bytes.size() >= 2'000'000; }));
    EXPECT_FALSE(manager().allBackendsFinished());
}

TEST_F(ReplayBackendTest, AFifoWaitsForItsWriterWithoutHoldingUpStartAndEndsAtItsClose)
{
    const std::filesystem::path fifo = folder_.path() / "live.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    addUri("replay:" + fifo.string() + "@max");
    ASSERT_EQ(manager().connectedAccessories().size(), 1u);
    test::StreamCollector collector(EASession::initWithAccessory(manager().connectedAccessories()[0], kTesterProtocol));
    test::processPending();
    EXPECT_TRUE(disconnects.received.empty());
    {
        // Opening a FIFO for writing waits until a reader has it open, and this thread runs no
        // event loop meanwhile, so the backend has to open its end without help from the loop.
        // Leaving the block closes the writer, which the reader sees as the end of the file.
        std::ofstream writer(fifo, std::ios::binary);
        writer << std::string(1000, 'y');
    }
    EXPECT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    EXPECT_EQ(collector.bytes, std::vector<std::uint8_t>(1000, 'y'));
}

TEST_F(ReplayBackendTest, ACaptureNobodyListensToIsLostAndEndsAllTheSame)
{
    const auto path = write("unheard.bin", std::string(360, 'x'));
    addUri("replay:" + path.string() + "@max");
    const auto accessory = manager().connectedAccessories().at(0);
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    EXPECT_TRUE(manager().allBackendsFinished());
    EXPECT_EQ(EASession::initWithAccessory(accessory, kTesterProtocol), nullptr);
}

TEST_F(ReplayBackendTest, NoBackendsIsNotTheEndOfAllOfThem)
{
    // Asking whether each of zero backends has finished would give true; the manager must answer
    // false, so that an empty set-up is not taken for a completed one.
    EXPECT_FALSE(manager().allBackendsFinished());
}

} // namespace
} // namespace norvalis
