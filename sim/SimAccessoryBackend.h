#pragma once

#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

namespace norvalis {

class SimulatedTester;

// The "sim" accessory: the simulated tester, always present, sending its frames at the rate
// while a session is open, the first as the session opens. URI: sim[:SCENARIO][@RATE][,seed=S],
// e.g. "sim", "sim:loop", "sim:tour@20", "sim:rcdauto@8,seed=7", "sim@max" (defaults: tour, 4
// frames per second, seed 1). The timer ticks at most once a millisecond; each tick sends the
// frames due by then, so rates above 1000 are kept too, and "max" fills the buffer every tick.
// The link is receive-only: writes are accepted and dropped.
class SimAccessoryBackend : public AccessoryBackend {
public:
    // Bytes kept for a reader that does not keep up; newer frames are dropped whole beyond it.
    static constexpr std::size_t kBufferLimit = 64 * 1024;

    // Makes "sim" known to AccessoryBackendRegistry.
    static void registerScheme();
    // nullptr, with `error` saying why, for a bad URI argument.
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string* error = nullptr);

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
    // Sends the frames due since the session opened (all that fit for "max").
    void sendDue();

    std::string uri_;
    std::unique_ptr<SimulatedTester> tester_;
    Events events_;
    QObject context_;  // owner of the queued calls, so none runs after destruction
    QTimer timer_;
    std::deque<std::uint8_t> pending_;
    double rate_;
    QElapsedTimer opened_;
    std::uint64_t sent_ = 0; // frames made since the session opened
    bool open_ = false;
};

} // namespace norvalis
