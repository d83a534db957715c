#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QSocketNotifier;

namespace norvalis {

// A non-blocking file descriptor watched by the Qt event loop: the byte stream of the serial
// and TCP backends. While no session has it open, arriving bytes are read and dropped, so a
// hang-up is seen at once. The end (hang-up, end of stream, read error) is reported once, from
// the event loop, never from inside read or write.
// Reads take what the descriptor holds in blocks of up to kBlockSize bytes and serve the
// caller's smaller reads from that block; while bytes of a block are left after a read, the
// readable callback comes again from the event loop.
class FdChannel {
public:
    struct Callbacks {
        std::function<void()> readable;                      // while open: bytes can be read
        std::function<void()> writable;                      // while open: once after open and after each write
        std::function<void(const std::string& cause)> ended; // the device went away
    };

    // Takes ownership of fd. `context` lives as long as the owner and carries the end report.
    FdChannel(int fd, QObject* context, Callbacks callbacks);
    ~FdChannel();
    FdChannel(const FdChannel&) = delete;
    FdChannel& operator=(const FdChannel&) = delete;

    static constexpr std::size_t kBlockSize = 64 * 1024;

    void setOpen(bool open);
    bool hasBytesAvailable() const;
    long read(std::uint8_t* buffer, std::size_t maxLength);
    bool hasSpaceAvailable() const;
    long write(const std::uint8_t* bytes, std::size_t length);
    int fd() const { return fd_; }

private:
    void onReadable();
    void onWritable();
    bool atEnd() const;
    long fill();
    std::size_t buffered() const { return filled_ - served_; }
    void announceBuffered();
    void drain();
    void end(const std::string& cause);

    int fd_;
    QObject* context_;
    Callbacks callbacks_;
    bool open_ = false;
    bool ended_ = false;
    bool announced_ = false; // a readable callback for the block's rest is queued
    std::vector<std::uint8_t> block_;
    std::size_t served_ = 0; // block_[served_, filled_) is still to be read
    std::size_t filled_ = 0;
    std::shared_ptr<int> alive_; // a pending end report is dropped once the channel is gone
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};

} // namespace norvalis
