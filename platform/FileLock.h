#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace norvalis {

// An advisory lock (flock) on a file, created when missing, held while the object lives. The
// kernel drops it when the process ends or dies, so a crash never leaves it behind.
class FileLock {
public:
    // Tries for up to `wait` (zero: once) while another process holds it.
    FileLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Whether another process held it all along (rather than the file failing to open).
    bool heldElsewhere() const { return heldElsewhere_; }
    // Why it is not held.
    const std::string& lastError() const { return lastError_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    std::string lastError_;
};

} // namespace norvalis
