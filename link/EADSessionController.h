#pragma once

#include "platform/accessory/EAAccessoryDelegate.h"
#include "platform/accessory/StreamDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

class EAAccessory;
class EASession;

inline constexpr const char* EADSessionDataReceivedNotification = "EADSessionDataReceivedNotification";

// The one accessory session of the application: reads what the input stream offers into a read
// buffer, announces each read step with EADSessionDataReceivedNotification (the controller as
// sender), and sends its write queue whenever the output stream has space.
class EADSessionController : public EAAccessoryDelegate, public StreamDelegate {
public:
    static constexpr std::size_t kReadChunk = 128;
    // A read step stops after this many bytes even if more are waiting; the rest comes with the
    // next bytes-available event, so a fast peer cannot grow the read buffer without bound or
    // hold the event loop.
    static constexpr std::size_t kMostBytesPerReadStep = 64 * 1024;

    static EADSessionController& sharedController();

    EADSessionController() = default;
    ~EADSessionController() override;
    EADSessionController(const EADSessionController&) = delete;
    EADSessionController& operator=(const EADSessionController&) = delete;

    void setupControllerForAccessory(std::shared_ptr<EAAccessory> accessory, const std::string& protocolString);
    // Closes a session that is still open, then opens a new one; true when it was created.
    bool openSession();
    void closeSession();
    void writeData(const std::vector<std::uint8_t>& bytes);
    std::size_t readBytesAvailable() const;
    // The first n bytes of the read buffer (removed from it), or nothing when fewer are there.
    std::optional<std::vector<std::uint8_t>> readData(std::size_t n);
    // The same into `bytes` (replacing what it held, reusing its memory): false, with `bytes`
    // unchanged, when fewer are there.
    bool readData(std::size_t n, std::vector<std::uint8_t>& bytes);

    void stream(Stream& stream, StreamEvent event) override;
    void accessoryDidDisconnect(EAAccessory& accessory) override;

    const std::shared_ptr<EAAccessory>& accessory() const { return accessory_; }
    const std::string& protocolString() const { return protocolString_; }
    const std::shared_ptr<EASession>& session() const { return session_; }
    // Closes the session and forgets the setup, as dropping the controller would (tests).
    void reset();

private:
    void readStep();
    void writeStep();

    std::shared_ptr<EAAccessory> accessory_;
    std::shared_ptr<EASession> session_;
    std::string protocolString_;
    std::optional<std::vector<std::uint8_t>> writeData_;
    std::optional<std::vector<std::uint8_t>> readData_;
    std::size_t readFrom_ = 0; // readData_ before this position was already taken
};

} // namespace norvalis
