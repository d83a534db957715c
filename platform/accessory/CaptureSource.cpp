/*
 * Reads a capture through a non-blocking descriptor and turns each read into bytes, a wait, the
 * end or a failure. After a successful open the caller repeats read until End or Failed.
 * Hexadecimal text goes through one decoder, which is asked again at the end and can still fail
 * the capture there.
 */
#include "platform/accessory/CaptureSource.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvalis {

namespace {
bool endsWith(const std::string& text, std::string_view suffix)
{
    // The size is compared first, because the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

CaptureSource::CaptureSource(std::string path) : path_(std::move(path)), hex_(endsWith(path_, ".hex")) {}

CaptureSource::~CaptureSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool CaptureSource::open()
{
    // Non-blocking, so neither opening a FIFO without a writer nor reading a slow device
    // holds up the event loop.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        lastError_ = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
        ::close(fd_);
        // Keeps the destructor from closing the descriptor a second time and makes read report the
        // failure.
        fd_ = -1;
        return false;
    }
    fifo_ = S_ISFIFO(info.st_mode);
    return true;
}

CaptureSource::Status CaptureSource::read(std::vector<std::uint8_t>& bytes, std::size_t maxBytes)
{
    if (fd_ < 0)
        return failed(lastError_.empty() ? "not open" : lastError_);
    // maxBytes must be above zero: a read of no bytes returns 0, which counts as the end below.
    chunk_.resize(maxBytes);
    const ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
    if (n < 0)
        return errno == EAGAIN || errno == EINTR ? Status::Wait : failed(std::strerror(errno));
    if (n == 0) {
        // A FIFO that no writer has opened also reads as 0 bytes, so only one that has delivered
        // something can end.
        if (fifo_ && !anyRead_)
            return Status::Wait; // no writer yet
        if (hex_ && !decoder_.finish())
            return failed(decoder_.lastError());
        return Status::End;
    }
    anyRead_ = true;
    if (!hex_) {
        bytes.insert(bytes.end(), chunk_.begin(), chunk_.begin() + n);
        return Status::Bytes;
    }
    if (!decoder_.feed(std::string_view(chunk_.data(), static_cast<std::size_t>(n)), bytes))
        return failed(decoder_.lastError());
    return Status::Bytes;
}

CaptureSource::Status CaptureSource::failed(std::string error)
{
    lastError_ = std::move(error);
    return Status::Failed;
}

} // namespace norvalis
