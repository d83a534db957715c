#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace norvalis::test {

// A reader on a FIFO, opened at once (so a writer finds it there), that collects what one
// writer sends until that writer closes; at most 30 s.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo)
        : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ >= 0)
            received_ = std::async(std::launch::async, [fd = fd_] { return collect(fd); });
    }
    ~FifoReader()
    {
        if (received_.valid())
            received_.wait();
        if (fd_ >= 0)
            ::close(fd_);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool opened() const { return fd_ >= 0; }
    std::string received() { return received_.valid() ? received_.get() : std::string(); }

private:
    // Until a writer has come and gone: before it comes a read finds end of file, too.
    static std::string collect(int fd)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string got;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 && !got.empty())
                break;
            else
                ::usleep(1000);
        }
        return got;
    }

    int fd_;
    std::future<std::string> received_;
};

} // namespace norvalis::test
