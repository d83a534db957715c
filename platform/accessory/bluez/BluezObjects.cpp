/*
 * Mirrors the adapters and devices of BlueZ in two maps keyed by object path, making no bus calls
 * itself. load() fills them from a full listing, and the add, remove and change methods then apply
 * single signals to them. Property values enter through changeProperties() in each case, so a
 * listing and a later signal are read by the same rules. The queries answer from the maps alone
 * and are as current as the last update applied.
 */
#include "platform/accessory/bluez/BluezObjects.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace norvalis {

void BluezObjects::registerTypes()
{
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
}

bool BluezObjects::notRunning(const QDBusError& error)
{
    // The second error is compared by name because QDBusError has no type for it.
    return error.type() == QDBusError::ServiceUnknown
        || error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

std::string BluezObjects::adapterProblem(AdapterState state)
{
    switch (state) {
    case AdapterState::None:
        return "no Bluetooth adapter";
    case AdapterState::PoweredOff:
        return "the Bluetooth adapter is powered off";
    case AdapterState::PoweredOn:
        break;
    }
    // Reached for PoweredOn, where there is no problem to name.
    return {};
}

void BluezObjects::clear()
{
    devices_.clear();
    adapters_.clear();
}

void BluezObjects::load(const ManagedObjects& objects)
{
    // Entries of an earlier listing must go, or objects that no longer exist would stay.
    clear();
    for (auto object = objects.begin(); object != objects.end(); ++object)
        addInterfaces(object.key().path().toStdString(), object.value());
}

void BluezObjects::addInterfaces(const std::string& path, const Interfaces& interfaces)
{
    // Entries are made before the properties are read, since changeProperties() skips paths it
    // does not know. An adapter counts as off until its Powered value is seen.
    if (interfaces.contains(kAdapterInterface))
        adapters_[path] = false;
    if (interfaces.contains(kDeviceInterface))
        devices_[path].path = path;
    for (auto interface = interfaces.begin(); interface != interfaces.end(); ++interface)
        changeProperties(path, interface.key(), interface.value());
}

void BluezObjects::removeInterfaces(const std::string& path, const QStringList& interfaces)
{
    // Other interfaces may leave the object without touching its entry.
    if (interfaces.contains(kAdapterInterface))
        adapters_.erase(path);
    if (interfaces.contains(kDeviceInterface))
        devices_.erase(path);
}

void BluezObjects::changeProperties(const std::string& path, const QString& interface, const QVariantMap& changed)
{
    if (interface == kAdapterInterface) {
        const auto adapter = adapters_.find(path);
        // A signal carries only what changed, so a missing Powered keeps the old value.
        if (adapter != adapters_.end() && changed.contains("Powered"))
            adapter->second = changed.value("Powered").toBool();
    } else if (interface == kDeviceInterface) {
        if (const auto device = devices_.find(path); device != devices_.end())
            applyDevice(device->second, changed);
    }
}

// Fields whose property is absent keep their value, which lets one method serve both a full set
// and a partial change.
void BluezObjects::applyDevice(Device& device, const QVariantMap& properties)
{
    if (properties.contains("Adapter"))
        device.adapter = qvariant_cast<QDBusObjectPath>(properties.value("Adapter")).path().toStdString();
    if (properties.contains("Address"))
        device.address = properties.value("Address").toString().toStdString();
    if (properties.contains("Alias"))
        device.alias = properties.value("Alias").toString().toStdString();
    if (properties.contains("Paired"))
        device.paired = properties.value("Paired").toBool();
    if (properties.contains("Connected"))
        device.connected = properties.value("Connected").toBool();
    // The list arrives whole, so a new one without the serial port UUID turns the flag off. Case
    // is ignored because UUIDs may be written either way.
    if (properties.contains("UUIDs"))
        device.serialPort = properties.value("UUIDs").toStringList().contains(QString(kSerialPortUuid), Qt::CaseInsensitive);
}

// Returns copies, so the caller may keep them while the maps change.
std::vector<BluezObjects::Device> BluezObjects::serialPortDevices() const
{
    std::vector<Device> found;
    for (const auto& [path, device] : devices_)
        if (device.serialPort)
            found.push_back(device);
    return found;
}

const BluezObjects::Device* BluezObjects::device(const std::string& path) const
{
    // The pointer leads into the map: later property changes show through it, and it must not be
    // used once the entry is removed.
    const auto found = devices_.find(path);
    return found == devices_.end() ? nullptr : &found->second;
}

bool BluezObjects::adapterPowered(const std::string& path) const
{
    const auto found = adapters_.find(path);
    // An unknown path reads as not powered, which covers a device whose adapter has gone.
    return found != adapters_.end() && found->second;
}

BluezObjects::AdapterState BluezObjects::adapterState() const
{
    if (adapters_.empty())
        return AdapterState::None;
    // One powered adapter is enough: with one off and one on, the state is PoweredOn.
    for (const auto& [path, powered] : adapters_)
        if (powered)
            return AdapterState::PoweredOn;
    return AdapterState::PoweredOff;
}

} // namespace norvalis
