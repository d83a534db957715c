#pragma once

#include "tests/platform/support/TestLoop.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace norvalis::test {

// A real pseudo-terminal in its default (cooked) line settings, as a new device would be: the
// test writes on the master side, the serial backend opens the slave and must make it raw.
// Closing the master is the device going away.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        if (const char* name = ::ptsname(master_))
            slave_ = name;
    }
    ~PseudoTerminal() { close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valid() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slavePath() const { return slave_; }

    // Writes every byte, running the event loop while the terminal is full; false on an error.
    bool write(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            else if (!waitWritable(master_))
                return false;
            processPending();
        }
        return true;
    }

    // What the device side sent so far.
    std::vector<std::uint8_t> readAvailable()
    {
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[4096];
        ssize_t n;
        while ((n = ::read(master_, chunk, sizeof chunk)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        return bytes;
    }

    void close()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slave_;
};

// A temporary folder with a symbolic link that stands for a device node: pointing it at a
// pseudo-terminal makes the device appear, removing it makes the device go away.
class DeviceLink {
public:
    DeviceLink()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-device-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
        path_ = folder_ / "link";
    }
    ~DeviceLink()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }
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
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

} // namespace norvalis::test
