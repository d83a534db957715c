#include "tests/storage/ScratchMount.h"

#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace norvalis::test {

namespace {
// Mounts made after this vanish with the process and are never seen outside it.
bool privateMountNamespace()
{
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

} // namespace norvalis::test
