#include "platform/SignalPipe.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>

namespace norvalis {
namespace {

volatile std::sig_atomic_t previousHeard = 0;
extern "C" void previousHandler(int)
{
    previousHeard = 1;
}

bool readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

// A signal becomes a byte on the pipe and a request; the handler before it comes back after.
TEST(SignalPipe, HandsEachSignalToThePipeAndGivesTheHandlerBack)
{
    struct sigaction previous {};
    previous.sa_handler = previousHandler;
    sigemptyset(&previous.sa_mask);
    struct sigaction saved {};
    ::sigaction(SIGTERM, &previous, &saved);
    {
        SignalPipe pipe(SignalPipe::Interrupted::Fail);
        ASSERT_TRUE(pipe.installed());
        EXPECT_FALSE(pipe.requested());
        EXPECT_FALSE(readable(pipe.fd()));
        std::raise(SIGTERM);
        std::raise(SIGINT);
        EXPECT_TRUE(pipe.requested());
        EXPECT_TRUE(readable(pipe.fd()));
        EXPECT_EQ(pipe.next(), SIGTERM);
        EXPECT_EQ(pipe.next(), SIGINT);
        EXPECT_EQ(pipe.next(), 0);
        EXPECT_EQ(previousHeard, 0);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(previousHeard, 1);
    ::sigaction(SIGTERM, &saved, nullptr);
}

// A signal held back before the pipe exists arrives in it once it does.
TEST(SignalPipe, ASignalHeldBackAtStartArrivesInThePipe)
{
    SignalPipe::holdUntilInstalled();
    std::raise(SIGINT);
    SignalPipe pipe(SignalPipe::Interrupted::Restart);
    ASSERT_TRUE(pipe.installed());
    EXPECT_TRUE(pipe.requested());
    EXPECT_EQ(pipe.next(), SIGINT);
}

} // namespace
} // namespace norvalis
