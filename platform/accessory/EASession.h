#pragma once

#include <memory>
#include <string>

namespace norvalis {

class AccessoryBackend;
class EAAccessory;
class InputStream;
class OutputStream;

// A byte-stream connection to one accessory under one protocol string. The device is opened
// when the session is made and released when both streams are closed, the session is dropped
// or the accessory goes away. An accessory has at most one session at a time.
class EASession : public std::enable_shared_from_this<EASession> {
public:
    // The session, or nullptr (with a log line saying why) when the accessory is gone, does not
    // offer the protocol, already has a session, or its device cannot be opened.
    static std::shared_ptr<EASession> initWithAccessory(const std::shared_ptr<EAAccessory>& accessory,
                                                        const std::string& protocolString);

    EASession(std::shared_ptr<EAAccessory> accessory, std::string protocolString); // use initWithAccessory
    ~EASession();
    EASession(const EASession&) = delete;
    EASession& operator=(const EASession&) = delete;

    const std::shared_ptr<EAAccessory>& accessory() const { return accessory_; }
    const std::string& protocolString() const { return protocolString_; }
    const std::shared_ptr<InputStream>& inputStream() const { return inputStream_; }
    const std::shared_ptr<OutputStream>& outputStream() const { return outputStream_; }

    // Platform side: the device while the session holds it; a stream was closed; the accessory
    // went away (the input stream gets an end event).
    AccessoryBackend* backend() const;
    void streamClosed();
    void end();

private:
    void release();

    std::shared_ptr<EAAccessory> accessory_;
    std::string protocolString_;
    std::shared_ptr<InputStream> inputStream_;
    std::shared_ptr<OutputStream> outputStream_;
    std::shared_ptr<AccessoryBackend> device_; // held while the session owns the device
};

} // namespace norvalis
