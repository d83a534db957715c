#pragma once

#include "tests/platform/support/DescriptorIo.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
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

    bool write(const std::vector<std::uint8_t>& bytes) { return writeAll(master_, bytes); }
    // Waits for at least count bytes from the other side; what came.
    std::vector<std::uint8_t> receive(std::size_t count) { return receiveAtLeast(master_, count); }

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

} // namespace norvalis::test
