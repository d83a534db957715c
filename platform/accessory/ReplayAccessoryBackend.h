#pragma once

#include "platform/accessory/AccessoryBackend.h"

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
// the device goes away for good. A file that cannot be read never appears.
class ReplayAccessoryBackend : public AccessoryBackend {
public:
    static constexpr double kDefaultFramesPerSecond = 4;

    // Factory of the "replay" scheme: argument FILE[@FRAMES_PER_SECOND].
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string& error);
    // The bytes of a capture file: raw, or hexadecimal text for ".hex". False with error set
    // when it cannot be read or holds something other than hexadecimal digits and white space.
    static bool loadCapture(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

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

private:
    void tick();
    void release();

    std::string path_;
    double bytesPerSecond_; // 0: no pacing
    Events events_;
    QObject context_;
    QTimer tickTimer_;
    QElapsedTimer clock_;
    std::vector<std::uint8_t> bytes_;
    double released_ = 0;  // bytes the pacing has let out so far
    std::size_t consumed_ = 0;
    bool present_ = false;
    bool open_ = false;
    bool finished_ = false;
};

} // namespace norvalis
