#pragma once

#include "tests/platform/support/TemporaryFolder.h"

#include <filesystem>
#include <string>

namespace norvalis::test {

// A temporary folder with a symbolic link that stands for a device node: pointing it at a
// pseudo-terminal makes the device appear, removing it makes the device go away.
class DeviceLink {
public:
    DeviceLink() : path_(folder_.path() / "link") {}

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    void pointAt(const std::string& target)
    {
        remove();
        std::filesystem::create_symlink(target, path_);
    }
    void remove()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

private:
    TemporaryFolder folder_;
    std::filesystem::path path_;
};

} // namespace norvalis::test
