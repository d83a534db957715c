#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <QObject>

namespace norvalis {

class FdChannel;

// What the serial and TCP backends share: while the device is present its byte stream is a
// file descriptor in an FdChannel, and a session opens and closes that channel.
class ChannelBackend : public AccessoryBackend {
public:
    ~ChannelBackend() override;

    void start(Events events) override;
    bool open() override;
    void close() override;
    bool hasBytesAvailable() const override;
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasSpaceAvailable() const override;
    long write(const std::uint8_t* bytes, std::size_t length) override;

protected:
    ChannelBackend();
    // Begins watching for the device, once the events are known.
    virtual void watch() = 0;
    // The device is present with this descriptor: a connect.
    void attach(int fd);
    // The device went away: a disconnect (nothing when it was not present).
    void detach(const std::string& cause);
    bool present() const { return channel_ != nullptr; }
    // Called after a detach, for example to try again later.
    virtual void detached() {}

    // Owner of the queued calls and timer connections, so none runs after destruction.
    QObject context_;

private:
    Events events_;
    std::unique_ptr<FdChannel> channel_;
};

} // namespace norvalis
