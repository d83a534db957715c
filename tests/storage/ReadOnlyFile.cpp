/*
 * Switches a file's write protection on or off, then opens the file for writing to see whether
 * that took effect.
 */
#include "tests/storage/ReadOnlyFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace norvalis::test {

bool setReadOnly(const std::filesystem::path& file, bool readOnly)
{
    // Permission bits do not stop root, but the immutable attribute does.
    if (geteuid() == 0) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close(fd);
    } else {
        std::filesystem::permissions(file, readOnly ? std::filesystem::perms::owner_read
                                                    : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // The ioctl results are not checked, so this open decides: a file system without the attribute
    // yields false here.
    const int probe = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe >= 0)
        close(probe);
    return (probe < 0) == readOnly;
}

} // namespace norvalis::test
