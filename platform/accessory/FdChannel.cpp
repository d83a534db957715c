#include "platform/accessory/FdChannel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvalis {

namespace {
bool transient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

short pollNow(int fd, short events)
{
    pollfd entry{fd, events, 0};
    return ::poll(&entry, 1, 0) > 0 ? entry.revents : 0;
}
} // namespace

FdChannel::FdChannel(int fd, QObject* context, Callbacks callbacks)
    : fd_(fd), context_(context), callbacks_(std::move(callbacks)),
      alive_(std::make_shared<int>(0)),
      readNotifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)),
      writeNotifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write))
{
    writeNotifier_->setEnabled(false);
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, readNotifier_.get(), [this] { onReadable(); });
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, writeNotifier_.get(), [this] { onWritable(); });
}

FdChannel::~FdChannel()
{
    readNotifier_.reset();
    writeNotifier_.reset();
    ::close(fd_);
}

void FdChannel::setOpen(bool open)
{
    open_ = open;
    if (!open)
        served_ = filled_ = 0; // what a closed session did not read is dropped, as unread bytes are
    if (!ended_)
        writeNotifier_->setEnabled(open);
}

bool FdChannel::hasBytesAvailable() const
{
    if (ended_)
        return false;
    int pending = 0;
    return buffered() > 0 || (::ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0);
}

long FdChannel::read(std::uint8_t* buffer, std::size_t maxLength)
{
    if (ended_)
        return -1;
    if (maxLength == 0)
        return 0;
    if (buffered() == 0) {
        const long n = fill();
        if (n <= 0)
            return n;
    }
    const std::size_t n = std::min(maxLength, buffered());
    std::memcpy(buffer, block_.data() + served_, n);
    served_ += n;
    if (buffered() > 0)
        announceBuffered();
    return static_cast<long>(n);
}

// The descriptor does not signal bytes already taken into the block: say so from the event
// loop, once the caller's read step is over, if they are still there then.
void FdChannel::announceBuffered()
{
    if (announced_)
        return;
    announced_ = true;
    QTimer::singleShot(0, context_, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired())
            return;
        announced_ = false;
        if (!ended_ && open_ && buffered() > 0 && callbacks_.readable)
            callbacks_.readable();
    });
}

long FdChannel::fill()
{
    block_.resize(kBlockSize);
    served_ = filled_ = 0;
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n > 0) {
        filled_ = static_cast<std::size_t>(n);
        return static_cast<long>(n);
    }
    if (n == 0) {
        end("end of stream");
        return 0;
    }
    if (transient(errno))
        return 0;
    end(std::strerror(errno));
    return -1;
}

bool FdChannel::hasSpaceAvailable() const
{
    return !ended_ && (pollNow(fd_, POLLOUT) & POLLOUT);
}

long FdChannel::write(const std::uint8_t* bytes, std::size_t length)
{
    if (ended_)
        return -1;
    ssize_t n = ::send(fd_, bytes, length, MSG_NOSIGNAL); // no SIGPIPE from a closed socket
    if (n < 0 && errno == ENOTSOCK)
        n = ::write(fd_, bytes, length);
    if (open_)
        writeNotifier_->setEnabled(true); // space-available again once the device takes more
    if (n >= 0)
        return static_cast<long>(n);
    if (transient(errno))
        return 0;
    end(std::strerror(errno));
    return -1;
}

void FdChannel::onReadable()
{
    if (atEnd())
        end("hang-up");
    else if (!open_)
        drain();
    else if (callbacks_.readable)
        callbacks_.readable();
}

void FdChannel::onWritable()
{
    writeNotifier_->setEnabled(false);
    if (open_ && callbacks_.writable)
        callbacks_.writable();
}

// Readable with nothing to read: the peer closed or the device hung up. Bytes still in the
// block are read first.
bool FdChannel::atEnd() const
{
    if (buffered() > 0)
        return false;
    const short events = pollNow(fd_, POLLIN);
    int pending = 0;
    const bool empty = ::ioctl(fd_, FIONREAD, &pending) != 0 || pending == 0;
    return empty && (events & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

// At most kDrainPerEvent bytes at a time, so a fast sender cannot hold the event loop; the
// notifier fires again for the rest.
void FdChannel::drain()
{
    constexpr std::size_t kDrainPerEvent = 64 * 1024;
    std::uint8_t scratch[4096];
    for (std::size_t dropped = 0; dropped < kDrainPerEvent;) {
        const ssize_t n = ::read(fd_, scratch, sizeof scratch);
        if (n > 0) {
            dropped += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            end("end of stream");
        else if (!transient(errno))
            end(std::strerror(errno));
        return;
    }
}

void FdChannel::end(const std::string& cause)
{
    if (ended_)
        return;
    ended_ = true;
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    QTimer::singleShot(0, context_, [alive = std::weak_ptr<int>(alive_), ended = callbacks_.ended, cause] {
        if (!alive.expired() && ended)
            ended(cause);
    });
}

} // namespace norvalis
