#pragma once

#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/CaptureSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

namespace norvalis {

// replay:FILE[@FRAMES_PER_SECOND]: a recorded capture played as a device, raw bytes or, for a
// file ending in .hex, hexadecimal text (white space ignored). The device is present from the
// start and sends from then on, at FRAMES_PER_SECOND frames of 36 bytes per second (4 unless
// given; 0 or "max": as fast as they are read); bytes sent while no session has it open are
// lost, as with a real device. Once the last byte went out (and was read, if a session is open)
// the device goes away for good. The file is read from the event loop a bounded piece at a time,
// so a capture of any size (or an endless device) plays in the same small memory. A file that
// cannot be read never appears; one that fails part-way (a bad hexadecimal digit) ends there.
// Either is one log line and counts as failed().
class ReplayAccessoryBackend : public AccessoryBackend {
public:
    static constexpr double kDefaultFramesPerSecond = 4;
    // The most bytes read ahead of the reader.
    static constexpr std::size_t kReadAhead = 64 * 1024;

    // Factory of the "replay" scheme: argument FILE[@FRAMES_PER_SECOND].
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string* error = nullptr);

    // framesPerSecond 0: no pacing.
    ReplayAccessoryBackend(std::string path, double framesPerSecond);
    ~ReplayAccessoryBackend() override;

    std::string uri() const override;
    void start(Events events) override;
    bool open() override;
    void close() override;
    bool hasBytesAvailable() const override;
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasSpaceAvailable() const override { return false; }
    long write(const std::uint8_t* bytes, std::size_t length) override;
    bool finished() const override { return finished_; }
    std::string failure() const override { return failure_; }

private:
    void tick();
    bool fill();
    void release();
    void drop(std::size_t count);
    std::size_t buffered() const { return buffer_.size() - head_; }
    void fail(const std::string& error);

    std::string path_;
    double bytesPerSecond_; // 0: no pacing
    Events events_;
    QObject context_;
    QTimer tickTimer_;
    QElapsedTimer clock_;
    CaptureSource source_;
    std::vector<std::uint8_t> buffer_; // read from the file, not yet sent from head_ on
    std::size_t head_ = 0;
    double released_ = 0; // bytes from head_ on that the pacing has let out
    bool sourceEnded_ = false;
    bool sourceWaiting_ = false; // the last read found nothing yet
    bool present_ = false;
    bool open_ = false;
    bool finished_ = false;
    std::string failure_;
};

} // namespace norvalis
