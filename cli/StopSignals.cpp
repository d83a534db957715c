/*
 * Waits that a stop request can cut short. wait polls the caller's descriptors together with the
 * stop descriptor, and sleepUntil repeats it with no descriptors until a point of the monotonic
 * clock. Both return false once a stop is requested.
 */
#include "cli/StopSignals.h"

#include <cerrno>

namespace norvalis::cli {

namespace {
bool reached(const timespec& now, const timespec& deadline)
{
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

timespec remaining(const timespec& now, const timespec& deadline)
{
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    // Borrows a second, as a timeout must not have negative nanoseconds: from 10.9 s to 12.2 s the
    // difference is 2 s and -700000000 ns, which becomes 1 s and 300000000 ns.
    if (left.tv_nsec < 0) {
        left.tv_sec -= 1;
        left.tv_nsec += 1000000000L;
    }
    return left;
}
} // namespace

bool StopSignals::wait(std::vector<pollfd>& fds, const timespec* timeout) const
{
    if (requested())
        return false;
    // Polls a copy, so the caller's list keeps its size and order; only the results are copied
    // back.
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
    // wait can return early, for instance when a signal interrupts it, so the time left is worked
    // out anew on each turn.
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
