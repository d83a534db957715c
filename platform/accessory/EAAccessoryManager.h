#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvalis {

class AccessoryBackend;
class EAAccessory;

// Posted once registerForLocalNotifications was asked; the accessory is in the user info under
// EAAccessoryKey as std::shared_ptr<EAAccessory>.
inline constexpr const char* EAAccessoryDidConnectNotification = "EAAccessoryDidConnectNotification";
inline constexpr const char* EAAccessoryDidDisconnectNotification = "EAAccessoryDidDisconnectNotification";
inline constexpr const char* EAAccessoryKey = "EAAccessoryKey";

// The connected accessories, from the backends the application was started with (in the order
// given), and their connect and disconnect notifications on the default notification centre.
// Only accessories that offer a protocol the application declares are listed and announced.
class EAAccessoryManager {
public:
    static EAAccessoryManager& sharedAccessoryManager();

    EAAccessoryManager();
    ~EAAccessoryManager();
    EAAccessoryManager(const EAAccessoryManager&) = delete;
    EAAccessoryManager& operator=(const EAAccessoryManager&) = delete;

    // The listed accessories that are connected now, in the order of their backends.
    std::vector<std::shared_ptr<EAAccessory>> connectedAccessories() const;
    void registerForLocalNotifications() { notifying_ = true; }

    // The protocols the application declares (the tester's protocol unless set).
    void setSupportedProtocols(std::vector<std::string> protocols) { supportedProtocols_ = std::move(protocols); }
    // Takes the backend and starts watching its device (it may connect at once).
    void addBackend(std::unique_ptr<AccessoryBackend> backend);
    // True when there are backends and none of them can connect again.
    bool allBackendsFinished() const;
    // "URI: reason" of each backend that failed (a capture that cannot be read).
    std::vector<std::string> backendFailures() const;
    // Stops every backend; their accessories disconnect without notifications.
    void removeAllBackends();
    // Back to the state of a new manager, keeping the connection IDs counting (tests).
    void reset();

private:
    struct Entry;

    void deviceAppeared(Entry& entry);
    void deviceVanished(Entry& entry);
    void deviceReadable(Entry& entry);
    void deviceWritable(Entry& entry);
    bool declared(const std::vector<std::string>& protocols) const;
    unsigned long connectionIdFor(const std::string& identity);
    void announce(const char* name, const std::shared_ptr<EAAccessory>& accessory);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::string> supportedProtocols_;
    unsigned long lastConnectionID_ = 0;
    std::map<std::string, unsigned long> connectionIDs_; // by device identity
    bool notifying_ = false;
};

} // namespace norvalis
