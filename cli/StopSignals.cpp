#include "cli/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace norvalis::cli {

namespace {
volatile std::sig_atomic_t stopFlag = 0;
volatile int writeEnd = -1;

bool reached(const timespec& now, const timespec& deadline)
{
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

timespec remaining(const timespec& now, const timespec& deadline)
{
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        left.tv_sec -= 1;
        left.tv_nsec += 1000000000L;
    }
    return left;
}
} // namespace

StopSignals::StopSignals()
{
    stopFlag = 0;
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0)
        writeEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = &StopSignals::onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
}

StopSignals::~StopSignals()
{
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    writeEnd = -1;
    for (const int fd : pipe_)
        if (fd >= 0)
            ::close(fd);
}

void StopSignals::onSignal(int)
{
    stopFlag = 1;
    const char byte = 1;
    if (writeEnd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(writeEnd, &byte, 1);
}

bool StopSignals::requested() const
{
    return stopFlag != 0;
}

bool StopSignals::wait(std::vector<pollfd>& fds, const timespec* timeout) const
{
    if (requested())
        return false;
    std::vector<pollfd> all = fds;
    all.push_back({fd(), POLLIN, 0});
    if (::ppoll(all.data(), all.size(), timeout, nullptr) < 0 && errno != EINTR)
        return !requested();
    for (std::size_t i = 0; i < fds.size(); ++i)
        fds[i].revents = all[i].revents;
    return !requested();
}

bool StopSignals::sleepUntil(const timespec& deadline) const
{
    std::vector<pollfd> none;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (reached(now, deadline))
            return !requested();
        const timespec left = remaining(now, deadline);
        if (!wait(none, &left))
            return false;
    }
}

} // namespace norvalis::cli
