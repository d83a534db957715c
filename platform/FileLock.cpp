/*
 * Takes an exclusive lock in the constructor, polling until it succeeds or the wait ends. Failure
 * to lock is reported through held(), which callers have to check before touching what the lock
 * guards.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace norvalis {

namespace {
constexpr std::chrono::milliseconds kRetry{10};
} // namespace

FileLock::FileLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
{
    // O_CLOEXEC keeps the descriptor, and with it the lock, from programs started by exec;
    // O_NOFOLLOW refuses a symbolic link as the lock file.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        lastError_ = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // flock has no timeout, hence the non-blocking tries with pauses between them.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            heldElsewhere_ = errno == EWOULDBLOCK;
            lastError_ = heldElsewhere_ ? file.string() + " is locked by another program"
                                      : "cannot lock " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(kRetry);
    }
    fd_ = fd;
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace norvalis
