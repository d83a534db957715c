#include "platform/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace norvalis {

namespace {

std::string cause(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes `fd` and reports whether it and what came before succeeded, keeping the first errno.
bool closeChecked(int fd, bool ok)
{
    const int earlier = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok)
        errno = earlier;
    return ok && closed;
}

// A FIFO or a device: written into as it is. Opening does not wait for a FIFO's reader, so a
// FIFO nobody reads is refused instead of hanging.
bool writeInto(const std::filesystem::path& path, std::string_view bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENXIO ? "a FIFO without a reader" : cause("cannot open");
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && writeAll(fd, bytes);
    ok = closeChecked(fd, ok);
    if (!ok)
        error = std::strerror(errno);
    return ok;
}

bool renameInto(const std::string& temporary, const std::filesystem::path& path, bool replace)
{
    if (replace)
        return ::rename(temporary.c_str(), path.c_str()) == 0;
    // link() fails when the name is taken, so an existing file is never replaced.
    if (::link(temporary.c_str(), path.c_str()) != 0)
        return false;
    ::unlink(temporary.c_str());
    return true;
}

// The directory entry of the rename reaches the disk too (best effort: the file is already whole).
void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new file beside `path` under a free name; open() applies the umask to `permissions`.
int createTemporary(const std::filesystem::path& path, mode_t permissions, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// `keepMode`: the mode of the file being replaced, which the new one takes over.
bool replaceWhole(const std::filesystem::path& path, std::string_view bytes, mode_t permissions,
                  std::optional<mode_t> keepMode, bool replace, std::string& error)
{
    std::string temporary;
    const int fd = createTemporary(path, permissions, temporary);
    if (fd < 0) {
        error = cause("cannot create a temporary file");
        return false;
    }
    bool ok = (!keepMode || ::fchmod(fd, *keepMode) == 0) && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = closeChecked(fd, ok);
    if (ok && !renameInto(temporary, path, replace)) {
        error = cause("cannot replace");
        ::unlink(temporary.c_str());
        return false;
    }
    if (!ok) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

} // namespace

bool WholeFile::write(const std::filesystem::path& path, std::string_view bytes, std::string* error)
{
    return write(path, bytes, Options(), error);
}

bool WholeFile::write(const std::filesystem::path& path, std::string_view bytes, const Options& options,
                      std::string* error)
{
    std::string reason;
    struct stat info {};
    bool ok = false;
    if (::stat(path.c_str(), &info) != 0) {
        ok = errno == ENOENT ? replaceWhole(path, bytes, options.permissions, std::nullopt, options.replace, reason)
                             : (reason = cause("cannot reach"), false);
    } else if (!options.replace) {
        reason = "the file exists";
    } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        ok = writeInto(path, bytes, reason);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else {
        std::error_code failed;
        const std::filesystem::path target =
            std::filesystem::is_symlink(path, failed) ? std::filesystem::canonical(path, failed) : path;
        if (failed)
            reason = "cannot follow the link: " + failed.message();
        else
            ok = replaceWhole(target, bytes, options.permissions, info.st_mode & 07777, true, reason);
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

} // namespace norvalis
