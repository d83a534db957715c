#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvalis {

// What stands behind one accessory: a serial device, a TCP peer, a recorded capture or the
// simulated tester. The accessory manager watches its presence; a session reads and writes
// through it. Every call and event happens on the main thread (Qt's event loop).
class AccessoryBackend {
public:
    struct Events {
        std::function<void()> appeared;  // the device is there now (a connect)
        std::function<void()> vanished;  // the device went away (a disconnect)
        std::function<void()> readable;  // bytes can be read (while open)
        std::function<void()> writable;  // bytes can be written (while open)
    };

    virtual ~AccessoryBackend() = default;

    // The URI it was made from ("serial:/dev/ttyUSB0@9600"), for logs.
    virtual std::string uri() const = 0;
    // Starts watching for the device; calls events.appeared once it is present.
    virtual void start(Events events) = 0;
    // Opens the byte stream of a session; false when the device cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool hasBytesAvailable() const = 0;
    // Reads up to maxLength bytes: the count read, or -1 on an error.
    virtual long read(std::uint8_t* buffer, std::size_t maxLength) = 0;
    virtual bool hasSpaceAvailable() const = 0;
    // Writes up to length bytes: the count written, or -1 on an error.
    virtual long write(const std::uint8_t* bytes, std::size_t length) = 0;

    // The accessory's name while the device is present: its URI unless the device has a name.
    virtual std::string name() const { return uri(); }
    // Names the device behind the current connect when a backend may reach one device again
    // and again (or several in turn): the accessory manager then gives that device the same
    // connection ID each time. Empty: every connect is a new connection ID.
    virtual std::string deviceIdentity() const { return {}; }
    // The protocol strings its accessory offers.
    virtual std::vector<std::string> protocolStrings() const;
    // True once the device can never appear again (a replay that ended or could not be read).
    virtual bool finished() const { return false; }
    // Why the device can no longer be used, once it failed (a capture that cannot be read);
    // empty otherwise.
    virtual std::string failure() const { return {}; }
};

// The protocol string the tester speaks and the application declares.
inline constexpr const char* kTesterProtocol = "com.norvalis.qv7310";

} // namespace norvalis
