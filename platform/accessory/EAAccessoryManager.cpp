/*
 * Turns the events of backends into accessories, stream events and notifications. Each added
 * backend gets an entry that its four callbacks refer to: appeared puts an accessory into it,
 * vanished takes it out, and readable and writable pass on to the streams of the accessory's
 * session, if it has one. Accessories without a declared protocol are tracked all the same, but
 * neither listed nor announced. Connection IDs come from one rising counter.
 */
#include "platform/accessory/EAAccessoryManager.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/InputStream.h"
#include "platform/accessory/OutputStream.h"

#include <algorithm>
#include <utility>

namespace norvalis {

// A backend with its present accessory. The manager holds entries by pointer, so the references
// captured by the callbacks stay valid when the vector grows.
struct EAAccessoryManager::Entry {
    std::shared_ptr<AccessoryBackend> backend;
    std::shared_ptr<EAAccessory> current; // the accessory while the device is present
    // Settled at each connect; changing the declared protocols later does not affect an accessory
    // already present.
    bool listed = false;                  // it offers a declared protocol
};

EAAccessoryManager& EAAccessoryManager::sharedAccessoryManager()
{
    static EAAccessoryManager manager;
    return manager;
}

EAAccessoryManager::EAAccessoryManager() : supportedProtocols_{kTesterProtocol} {}

EAAccessoryManager::~EAAccessoryManager()
{
    removeAllBackends();
}

std::vector<std::shared_ptr<EAAccessory>> EAAccessoryManager::connectedAccessories() const
{
    std::vector<std::shared_ptr<EAAccessory>> accessories;
    for (const auto& entry : entries_)
        if (entry->current && entry->listed)
            accessories.push_back(entry->current);
    return accessories;
}

void EAAccessoryManager::addBackend(std::unique_ptr<AccessoryBackend> backend)
{
    if (!backend)
        return;
    // The entry is in place before start below, because the backend may report its device from
    // within that call.
    entries_.push_back(std::make_unique<Entry>());
    Entry& entry = *entries_.back();
    entry.backend = std::move(backend);
    AccessoryBackend::Events events;
    events.appeared = [this, &entry] { deviceAppeared(entry); };
    events.vanished = [this, &entry] { deviceVanished(entry); };
    events.readable = [this, &entry] { deviceReadable(entry); };
    events.writable = [this, &entry] { deviceWritable(entry); };
    entry.backend->start(std::move(events));
}

bool EAAccessoryManager::allBackendsFinished() const
{
    // all_of is true for an empty list, so having no backends is ruled out separately.
    return !entries_.empty()
        && std::all_of(entries_.begin(), entries_.end(), [](const auto& entry) { return entry->backend->finished(); });
}

std::vector<std::string> EAAccessoryManager::backendFailures() const
{
    std::vector<std::string> failures;
    for (const auto& entry : entries_)
        if (const std::string failure = entry->backend->failure(); !failure.empty())
            failures.push_back(entry->backend->uri() + ": " + failure);
    return failures;
}

void EAAccessoryManager::removeAllBackends()
{
    // Each entry is emptied before its accessory is told, so a handler that asks for the connected
    // accessories no longer finds this one.
    for (const auto& entry : entries_)
        if (entry->current)
            std::exchange(entry->current, nullptr)->disconnect();
    entries_.clear();
}

void EAAccessoryManager::reset()
{
    removeAllBackends();
    supportedProtocols_ = {kTesterProtocol};
    // The counter is kept, so a device seen before gets a fresh number: after IDs 1 and 2 the next
    // is 3, even for a known identity.
    connectionIDs_.clear();
    notifying_ = false;
}

void EAAccessoryManager::deviceAppeared(Entry& entry)
{
    // A repeated report keeps the accessory, and with it any session on it.
    if (entry.current)
        return;
    std::vector<std::string> protocols = entry.backend->protocolStrings();
    // Must come before the protocols are moved into the accessory below.
    entry.listed = declared(protocols);
    const unsigned long connectionID = connectionIdFor(entry.backend->deviceIdentity());
    entry.current = std::make_shared<EAAccessory>(connectionID, entry.backend->name(), std::move(protocols),
                                                  entry.backend);
    Log::line("accessory connected: " + entry.current->name() + " (connection " + std::to_string(connectionID) + ")");
    if (entry.listed)
        announce(EAAccessoryDidConnectNotification, entry.current);
}

void EAAccessoryManager::deviceVanished(Entry& entry)
{
    if (!entry.current)
        return;
    // Taken out of the entry first, so it is no longer listed while handlers run; the local
    // pointer keeps it alive until all have been told.
    const std::shared_ptr<EAAccessory> gone = std::exchange(entry.current, nullptr);
    Log::line("accessory disconnected: " + gone->name() + " (connection " + std::to_string(gone->connectionID()) + ")");
    // The session and the delegate hear of the loss before the notification's observers do.
    gone->disconnect();
    if (entry.listed)
        announce(EAAccessoryDidDisconnectNotification, gone);
}

void EAAccessoryManager::deviceReadable(Entry& entry)
{
    // Without a session the event is dropped. The local pointer keeps the session alive while its
    // handler runs.
    if (entry.current)
        if (const std::shared_ptr<EASession> session = entry.current->session())
            session->inputStream()->handleEvent(StreamEvent::HasBytesAvailable);
}

void EAAccessoryManager::deviceWritable(Entry& entry)
{
    if (entry.current)
        if (const std::shared_ptr<EASession> session = entry.current->session())
            session->outputStream()->handleEvent(StreamEvent::HasSpaceAvailable);
}

unsigned long EAAccessoryManager::connectionIdFor(const std::string& identity)
{
    if (identity.empty())
        return ++lastConnectionID_;
    // The 0 only holds the place until a number is drawn. With the counter at 4, a new identity
    // gets 5 and gets 5 again on later connects, while a nameless device then gets 6.
    const auto [known, added] = connectionIDs_.try_emplace(identity, 0);
    if (added)
        known->second = ++lastConnectionID_;
    return known->second;
}

bool EAAccessoryManager::declared(const std::vector<std::string>& protocols) const
{
    // One exact match is enough.
    return std::any_of(protocols.begin(), protocols.end(), [this](const std::string& protocol) {
        return std::find(supportedProtocols_.begin(), supportedProtocols_.end(), protocol) != supportedProtocols_.end();
    });
}

void EAAccessoryManager::announce(const char* name, const std::shared_ptr<EAAccessory>& accessory)
{
    // Connects before registration are not announced afterwards; such accessories are found
    // through connectedAccessories.
    if (!notifying_)
        return;
    Notification notification;
    notification.name = name;
    notification.sender = this;
    notification.userInfo[EAAccessoryKey] = accessory;
    NotificationCenter::defaultCenter().post(notification);
}

} // namespace norvalis
