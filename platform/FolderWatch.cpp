#include "platform/FolderWatch.h"

#include <cerrno>
#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>

namespace norvalis {

namespace {
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE
                                   | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The events after which the watch no longer stands for the folder at its path.
constexpr std::uint32_t kWatchEnds = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
} // namespace

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::changed()
{
    if (watch_ < 0) {
        start();
        return true; // nothing was watched until now
    }
    return drain();
}

void FolderWatch::start()
{
    if (fd_ < 0)
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
        watch_ = ::inotify_add_watch(fd_, folder_.c_str(), kChanges);
}

bool FolderWatch::drain()
{
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t size = ::read(fd_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0) {
            if (size < 0 && errno != EAGAIN) {
                stop(true);
                return true;
            }
            return any;
        }
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A watch given up earlier may still report its end: that is no change.
            if (event->wd == watch_) {
                any = true;
                if (event->mask & kWatchEnds)
                    stop((event->mask & IN_IGNORED) == 0);
            } else if (event->mask & IN_Q_OVERFLOW) {
                any = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A moved folder is still watched where it went: that watch is dropped.
void FolderWatch::stop(bool removeWatch)
{
    if (removeWatch && watch_ >= 0)
        ::inotify_rm_watch(fd_, watch_);
    watch_ = -1;
}

} // namespace norvalis
