/*
 * Ties the channel of a present device to the backend's events. Start stores the events and runs
 * the subclass's watch, which reports a device through attach; detach drops the channel and then
 * gives the subclass its turn. An empty channel_ means no device, and the stream calls then fail
 * or report nothing available.
 */
#include "platform/accessory/ChannelBackend.h"

#include "platform/Log.h"
#include "platform/accessory/FdChannel.h"

namespace norvalis {

ChannelBackend::ChannelBackend() = default;

ChannelBackend::~ChannelBackend() = default;

void ChannelBackend::start(Events events)
{
    // Stored before watch runs, since a device attached at once already needs the appeared event.
    events_ = std::move(events);
    watch();
}

bool ChannelBackend::open()
{
    if (!channel_)
        return false;
    channel_->setOpen(true);
    return true;
}

void ChannelBackend::close()
{
    // The channel itself stays: the session is over, but the device is still present.
    if (channel_)
        channel_->setOpen(false);
}

bool ChannelBackend::hasBytesAvailable() const
{
    return channel_ && channel_->hasBytesAvailable();
}

long ChannelBackend::read(std::uint8_t* buffer, std::size_t maxLength)
{
    return channel_ ? channel_->read(buffer, maxLength) : -1;
}

bool ChannelBackend::hasSpaceAvailable() const
{
    return channel_ && channel_->hasSpaceAvailable();
}

long ChannelBackend::write(const std::uint8_t* bytes, std::size_t length)
{
    return channel_ ? channel_->write(bytes, length) : -1;
}

void ChannelBackend::attach(int fd)
{
    FdChannel::Callbacks callbacks;
    callbacks.readable = [this] { events_.readable(); };
    callbacks.writable = [this] { events_.writable(); };
    callbacks.ended = [this](const std::string& cause) { detach(cause); };
    channel_ = std::make_unique<FdChannel>(fd, &context_, std::move(callbacks));
    events_.appeared();
}

void ChannelBackend::detach(const std::string& cause)
{
    if (!channel_)
        return;
    Log::line(uri() + ": device went away (" + cause + ")");
    // Dropped before vanished is called, so its handler already finds the device absent.
    channel_.reset();
    events_.vanished();
    detached();
}

} // namespace norvalis
