#pragma once

#include <memory>
#include <string>
#include <vector>

namespace norvalis {

class AccessoryBackend;
class EAAccessoryDelegate;
class EASession;

// One connected accessory as the accessory manager reports it. A device that goes away and
// comes back is a new accessory, with a new connection ID unless its backend names the device
// (a Bluetooth tester keeps its ID).
class EAAccessory {
public:
    EAAccessory(unsigned long connectionID, std::string name, std::vector<std::string> protocolStrings,
                std::weak_ptr<AccessoryBackend> backend);
    EAAccessory(const EAAccessory&) = delete;
    EAAccessory& operator=(const EAAccessory&) = delete;

    unsigned long connectionID() const { return connectionID_; }
    const std::string& name() const { return name_; }
    const std::vector<std::string>& protocolStrings() const { return protocolStrings_; }
    bool isConnected() const { return connected_; }

    void setDelegate(EAAccessoryDelegate* delegate) { delegate_ = delegate; }
    EAAccessoryDelegate* delegate() const { return delegate_; }

    // Platform side: the device while connected, the session that holds it, the disconnect.
    std::shared_ptr<AccessoryBackend> backend() const;
    std::shared_ptr<EASession> session() const { return session_.lock(); }
    void setSession(const std::shared_ptr<EASession>& session) { session_ = session; }
    // Marks it disconnected, ends its session and tells the delegate.
    void disconnect();

private:
    unsigned long connectionID_;
    std::string name_;
    std::vector<std::string> protocolStrings_;
    std::weak_ptr<AccessoryBackend> backend_;
    std::weak_ptr<EASession> session_;
    EAAccessoryDelegate* delegate_ = nullptr;
    bool connected_ = true;
};

} // namespace norvalis
