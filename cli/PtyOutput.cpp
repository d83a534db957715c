#include "cli/PtyOutput.h"

#include "cli/StopSignals.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace norvalis::cli {

namespace {
// How long the end of a run waits, a pause at a time, for the reader to take the last frames.
constexpr timespec kFinishPause{0, 50 * 1000 * 1000};
constexpr int kFinishPauses = 100;
} // namespace

std::unique_ptr<PtyOutput> PtyOutput::open(const StopSignals& stop, std::string* error)
{
    auto output = std::unique_ptr<PtyOutput>(new PtyOutput(::posix_openpt(O_RDWR | O_NOCTTY), stop));
    const int master = output->master_.fd();
    char path[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, path, sizeof path) != 0
        || !FrameReceiver::setNonBlocking(master)) {
        if (error)
            *error = systemError("cannot create a pseudo-terminal");
        return nullptr;
    }
    if (!makeRaw(path, error))
        return nullptr;
    // Watched after raw mode is set, so the set-up's own opening is not taken for a reader.
    output->openings_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    const int openings = output->openings_.get();
    if (openings < 0 || ::inotify_add_watch(openings, path, IN_OPEN | IN_CLOSE) < 0) {
        if (error)
            *error = systemError(std::string("cannot watch ") + path);
        return nullptr;
    }
    output->path_ = path;
    std::fprintf(stderr, "pty: %s\n", path);
    return output;
}

bool PtyOutput::deliver(const std::uint8_t* bytes, std::size_t count)
{
    if (!awaitReader())
        return false;
    master_.drainInput();
    FrameReceiver::Result result = master_.send(bytes, count);
    while (result == FrameReceiver::Result::Dropped) {
        // The reader is slow: wait for room rather than lose the reading.
        std::vector<pollfd> room = {{master_.fd(), POLLOUT, 0}};
        if (!stop_.wait(room))
            return false;
        if (room[0].revents & POLLHUP)
            break;
        result = master_.send(bytes, count);
    }
    if (result != FrameReceiver::Result::Sent)
        readerLeft();
    return !stop_.requested();
}

void PtyOutput::finish()
{
    const Descriptor slave(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    std::vector<pollfd> none;
    for (int round = 0; round < kFinishPauses && slave.get() >= 0; ++round) {
        // Written bytes reach the reader's queue a moment later, so look only after a pause.
        // Nothing signals that the reader has taken them: this is a timed wait that a stop
        // request cuts short.
        if (!stop_.wait(none, &kFinishPause))
            return;
        int waiting = 0;
        if (!master_.flushRest() || ::ioctl(slave.get(), FIONREAD, &waiting) != 0 || waiting == 0)
            return;
    }
}

bool PtyOutput::readerPresent() const
{
    pollfd state = {master_.fd(), POLLOUT, 0};
    return ::poll(&state, 1, 0) >= 0 && !(state.revents & POLLHUP);
}

bool PtyOutput::awaitReader()
{
    // The watch was set before this look, so an opening after it is still queued for the wait.
    while (!readerPresent()) {
        std::vector<pollfd> opened = {{openings_.get(), POLLIN, 0}};
        if (!stop_.wait(opened))
            return false;
        drainOpenings();
    }
    return true;
}

void PtyOutput::drainOpenings()
{
    alignas(inotify_event) char events[4096];
    while (::read(openings_.get(), events, sizeof events) > 0) {
    }
}

void PtyOutput::readerLeft()
{
    ::tcflush(master_.fd(), TCOFLUSH); // what the reader left unread
    master_.discardRest();
}

bool PtyOutput::makeRaw(const char* path, std::string* error)
{
    const Descriptor slave(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios settings{};
    if (slave.get() < 0 || ::tcgetattr(slave.get(), &settings) != 0) {
        if (error)
            *error = systemError(std::string("cannot open ") + path);
        return false;
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave.get(), TCSANOW, &settings) != 0) {
        if (error)
            *error = systemError(std::string("cannot set raw mode on ") + path);
        return false;
    }
    return true;
}

} // namespace norvalis::cli
