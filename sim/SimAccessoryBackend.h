#pragma once

#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

namespace norvalis {

class SimulatedTester;

// The "sim" accessory: the simulated tester, always present, sending a frame on every tick
// while a session is open. URI: sim[:SCENARIO][@RATE][,seed=S], e.g. "sim", "sim:loop",
// "sim:tour@20", "sim:rcdauto@8,seed=7" (defaults: tour, 4 frames per second, seed 1; the
// timer ticks at most once a millisecond, so rates above 1000 give 1000).
// The link is receive-only: writes are accepted and dropped.
class SimAccessoryBackend : public AccessoryBackend {
public:
    // Bytes kept for a reader that does not keep up; newer frames are dropped whole beyond it.
    static constexpr std::size_t kBufferLimit = 64 * 1024;

    // Makes "sim" known to AccessoryBackendRegistry.
    static void registerScheme();
    // nullptr, with error set, for a bad URI argument.
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string& error);

    // rate: frames per second (more than 0).
    SimAccessoryBackend(std::string uri, std::unique_ptr<SimulatedTester> tester, double rate);
    ~SimAccessoryBackend() override;

    std::string uri() const override;
    void start(Events events) override;
    bool open() override;
    void close() override;
    bool hasBytesAvailable() const override;
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasSpaceAvailable() const override;
    long write(const std::uint8_t* bytes, std::size_t length) override;

private:
    void sendFrame();

    std::string uri_;
    std::unique_ptr<SimulatedTester> tester_;
    Events events_;
    QObject context_;  // owner of the queued calls, so none runs after destruction
    QTimer timer_;
    std::deque<std::uint8_t> pending_;
    bool open_ = false;
};

} // namespace norvalis
