/*
 * Puts a size-limited tmpfs over a folder, then fills or enlarges it, so callers meet a real full
 * disk. The constructor's outcome gates the rest: without a mount, resize and fill return false
 * and the destructor does nothing.
 */
#include "tests/storage/ScratchMount.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace norvalis::test {

namespace {
// Mounts made after this vanish with the process and are never seen outside it.
bool privateMountNamespace()
{
    // The static keeps the first outcome, failure included, so the namespace is split at most once
    // per process.
    static const bool done = unshare(CLONE_NEWNS) == 0
        && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

std::string sizeOption(std::size_t bytes)
{
    return "size=" + std::to_string(bytes);
}
} // namespace

ScratchMount::ScratchMount(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder)
{
    mounted_ = privateMountNamespace()
        && mount("tmpfs", folder_.c_str(), "tmpfs", 0, sizeOption(bytes).c_str()) == 0;
}

ScratchMount::~ScratchMount()
{
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}

bool ScratchMount::resize(std::size_t bytes)
{
    return mounted_ && mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, sizeOption(bytes).c_str()) == 0;
}

bool ScratchMount::fill(const char* name)
{
    if (!mounted_)
        return false;
    const int fd = ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short block write ends the first round; single bytes then use up what is left.
    const std::vector<char> block(4096, 'f');
    // Whole blocks, then single bytes, until the file system takes no more.
    for (std::size_t size = block.size(); size > 0; size = size > 1 ? 1 : 0)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    // Read before close, which may overwrite errno.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace norvalis::test
