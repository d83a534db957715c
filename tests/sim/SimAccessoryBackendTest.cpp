#include "sim/SimAccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"

#include "tests/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <array>

namespace norvalis {
namespace {

class SimAccessoryBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::ensureApplication();  // before any timer is made
        SimAccessoryBackend::registerScheme();
    }

    std::unique_ptr<AccessoryBackend> make(const std::string& uri)
    {
        std::string error;
        auto backend = AccessoryBackendRegistry::create(uri, &error);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

    void startAndCount(AccessoryBackend& backend)
    {
        backend.start({[this] { ++appeared; }, [this] { ++vanished; }, [this] { ++readable; }, [this] { ++writable; }});
    }

    // Reads the way the session does: chunks of 128 bytes while bytes are available.
    void drain(AccessoryBackend& backend)
    {
        std::array<std::uint8_t, 128> chunk{};
        while (backend.hasBytesAvailable()) {
            const long count = backend.read(chunk.data(), chunk.size());
            ASSERT_GT(count, 0);
            received.insert(received.end(), chunk.begin(), chunk.begin() + count);
        }
    }

    int appeared = 0, vanished = 0, readable = 0, writable = 0;
    std::vector<std::uint8_t> received;
};

TEST_F(SimAccessoryBackendTest, BadArgumentsAreRefusedWithTheirCause)
{
    std::string error;
    EXPECT_EQ(AccessoryBackendRegistry::create("sim:nope@20", &error), nullptr);
    EXPECT_NE(error.find("unknown scenario 'nope'"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(AccessoryBackendRegistry::create("sim:tour@fast", &error), nullptr);
    EXPECT_NE(error.find("bad rate 'fast'"), std::string::npos) << error;
}

TEST_F(SimAccessoryBackendTest, AppearsAfterStartAndStreamsTheScenarioOnceOpen)
{
    auto backend = make("sim:loop@200,seed=7");
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->uri(), "sim:loop@200,seed=7");
    startAndCount(*backend);
    EXPECT_EQ(appeared, 0);  // reported from the event loop, not from inside start
    ASSERT_TRUE(test::waitUntil([&] { return appeared == 1; }));
    EXPECT_FALSE(backend->hasBytesAvailable());

    ASSERT_TRUE(backend->open());
    ASSERT_TRUE(test::waitUntil([&] {
        drain(*backend);
        return received.size() >= 40 * 36;
    }));
    EXPECT_GE(writable, 1);
    // A late tick sends the frames due by then under one bytes-available event.
    EXPECT_GE(readable, 1);
    EXPECT_EQ(vanished, 0);
    EXPECT_EQ(test::matchRun(received, test::simulatedBytes("loop", 7, 100)), 0);
}

TEST_F(SimAccessoryBackendTest, WritesAreDroppedAndCloseStopsTheStream)
{
    auto backend = make("sim:rcdauto@200");
    ASSERT_TRUE(backend);
    startAndCount(*backend);
    ASSERT_TRUE(backend->open());
    const std::array<std::uint8_t, 3> command = {1, 2, 3};
    EXPECT_TRUE(backend->hasSpaceAvailable());
    EXPECT_EQ(backend->write(command.data(), command.size()), 3);
    ASSERT_TRUE(test::waitUntil([&] {
        drain(*backend);
        return received.size() >= 10 * 36;
    }));
    EXPECT_EQ(test::matchRun(received, test::simulatedBytes("rcdauto", 1, 50)), 0);

    backend->close();
    EXPECT_FALSE(backend->hasBytesAvailable());
    std::array<std::uint8_t, 8> chunk{};
    EXPECT_EQ(backend->read(chunk.data(), chunk.size()), -1);
    EXPECT_EQ(backend->write(command.data(), command.size()), -1);
    // While a second simulator sends twenty frames, the closed one sends nothing.
    const int readableAtClose = readable;
    auto clock = make("sim:@200");
    int ticks = 0;
    clock->start({{}, {}, [&] { ++ticks; }, {}});
    ASSERT_TRUE(clock->open());
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 20; }));
    EXPECT_EQ(readable, readableAtClose);
    EXPECT_FALSE(backend->hasBytesAvailable());
}

// The first reading comes as the session opens, not a period later; a rate above the timer's
// one tick a millisecond is kept by sending the frames due on each tick; "max" fills the
// buffer. Each case streams the scenario from its first frame.
TEST_F(SimAccessoryBackendTest, PacingSendsTheFirstFrameAtOnceAndKeepsHighRates)
{
    {
        auto slow = make("sim:loop@0.2"); // a frame every five seconds
        ASSERT_TRUE(slow);
        startAndCount(*slow);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(slow->open());
        ASSERT_TRUE(test::waitUntil([&] { return slow->hasBytesAvailable(); }));
        EXPECT_LT(clock.elapsed(), 4000);
        drain(*slow);
        EXPECT_EQ(received.size(), 36u);
        EXPECT_EQ(test::matchRun(received, test::simulatedBytes("loop", 1, 1)), 0);
        EXPECT_GE(writable, 1);
    }
    {
        received.clear();
        auto fast = make("sim:loop@5000");
        ASSERT_TRUE(fast);
        startAndCount(*fast);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(fast->open());
        ASSERT_TRUE(test::waitUntil([&] {
            drain(*fast);
            return clock.elapsed() >= 300;
        }));
        drain(*fast);
        // At most one frame a tick would give at most one a millisecond.
        EXPECT_GT(received.size() / 36, static_cast<std::size_t>(clock.elapsed()) * 2);
        EXPECT_EQ(test::matchRun(received, test::simulatedBytes("loop", 1, received.size() / 36)), 0);
    }
    {
        received.clear();
        auto fastest = make("sim:loop@max");
        ASSERT_TRUE(fastest);
        startAndCount(*fastest);
        ASSERT_TRUE(fastest->open());
        ASSERT_TRUE(test::waitUntil([&] { return fastest->hasBytesAvailable(); }));
        drain(*fastest);
        EXPECT_GT(received.size(), SimAccessoryBackend::kBufferLimit - 36);
        EXPECT_LE(received.size(), SimAccessoryBackend::kBufferLimit);
        EXPECT_EQ(test::matchRun(received, test::simulatedBytes("loop", 1, received.size() / 36)), 0);
    }
}

} // namespace
} // namespace norvalis
