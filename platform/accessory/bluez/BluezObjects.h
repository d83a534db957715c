#pragma once

#include <QDBusError>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

// What BlueZ's object manager says of its adapters and devices, kept up to date from
// GetManagedObjects, InterfacesAdded, InterfacesRemoved and PropertiesChanged.
class BluezObjects {
public:
    // The reply of GetManagedObjects: a{oa{sa{sv}}}.
    using Interfaces = QMap<QString, QVariantMap>;
    using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

    static constexpr const char* kService = "org.bluez";
    static constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
    static constexpr const char* kDeviceInterface = "org.bluez.Device1";
    static constexpr const char* kProfileManagerInterface = "org.bluez.ProfileManager1";
    static constexpr const char* kProfileManagerPath = "/org/bluez";
    static constexpr const char* kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
    static constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
    // The serial port profile, which the tester offers and a headset or a phone does not.
    static constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

    struct Device {
        std::string path;
        std::string adapter; // the path of its adapter
        std::string address; // "AA:BB:CC:DD:EE:FF"
        std::string alias;
        bool paired = false;
        bool connected = false;
        bool serialPort = false; // its UUIDs hold the serial port profile
        // A device we may connect: paired, with the serial port profile.
        bool tester() const { return paired && serialPort; }
    };

    enum class AdapterState { None, PoweredOff, PoweredOn };

    static constexpr const char* kNotRunning = "BlueZ is not running (no org.bluez on the system bus)";

    // Makes the types above known to Qt DBus; called before the first call that uses them.
    static void registerTypes();
    // True when the error says org.bluez is not on the bus.
    static bool notRunning(const QDBusError& error);
    // What an adapter state keeps from connecting ("" when an adapter is powered).
    static std::string adapterProblem(AdapterState state);

    void clear();
    void load(const ManagedObjects& objects);
    void addInterfaces(const std::string& path, const Interfaces& interfaces);
    void removeInterfaces(const std::string& path, const QStringList& interfaces);
    void changeProperties(const std::string& path, const QString& interface, const QVariantMap& changed);

    // Every device with the serial port profile, paired or not, in path order.
    std::vector<Device> serialPortDevices() const;
    const Device* device(const std::string& path) const;
    bool adapterPowered(const std::string& path) const;
    // The best state of any adapter: powered on if one is.
    AdapterState adapterState() const;

private:
    static void applyDevice(Device& device, const QVariantMap& properties);

    std::map<std::string, Device> devices_;
    std::map<std::string, bool> adapters_; // path -> powered
};

} // namespace norvalis
