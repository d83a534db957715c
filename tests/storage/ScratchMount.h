#pragma once

#include <cstddef>
#include <filesystem>

namespace norvalis::test {

// A small tmpfs mounted over a folder, in a mount namespace private to this test process, so a
// full disk can be made and cleared for real. Needs root (CAP_SYS_ADMIN); mounted() says
// whether it worked.
class ScratchMount {
public:
    ScratchMount(const std::filesystem::path& folder, std::size_t bytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    bool resize(std::size_t bytes);
    // Fills the file system to the last byte with a file named `name` in the folder, so any
    // further write fails with ENOSPC; false when it could not.
    bool fill(const char* name = "filler");

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace norvalis::test
