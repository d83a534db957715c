/*
 * Builds the tester listing from two independent sources, BlueZ's managed objects over D-Bus and a
 * folder of serial port links, and joins them in that order. The Bluetooth half opens its own bus
 * connection, makes one blocking call, feeds the reply through a temporary BluezObjects and closes
 * the connection again. A failure there goes into the problem text and leaves the serial half to
 * run as usual.
 */
#include "platform/accessory/bluez/TesterList.h"

#include "platform/accessory/SerialAccessoryBackend.h"
#include "platform/accessory/bluez/BluezObjects.h"
#include "platform/accessory/bluez/SystemBus.h"

#include <QDBusMessage>
#include <QDBusReply>

#include <algorithm>
#include <system_error>

namespace norvalis {

namespace {
constexpr int kListTimeoutMs = 5000;
} // namespace

std::vector<TesterList::Tester> TesterList::list(const std::filesystem::path& serialFolder, std::string* bluetoothProblem)
{
    std::vector<Tester> testers = bluetooth(bluetoothProblem);
    const std::vector<Tester> serial = serialPorts(serialFolder);
    testers.insert(testers.end(), serial.begin(), serial.end());
    return testers;
}

std::vector<TesterList::Tester> TesterList::bluetooth(std::string* problem)
{
    // Before the first connection: Qt's registry of these types then outlives the bus thread,
    // which still looks them up while the program ends.
    BluezObjects::registerTypes();
    std::string error;
    QDBusConnection bus = SystemBus::open(QStringLiteral("norvalis-testers"), &error);
    std::vector<Tester> testers;
    if (!bus.isConnected()) {
        if (problem)
            *problem = error;
        SystemBus::close(bus);
        return testers;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(BluezObjects::kService, QStringLiteral("/"),
                                                             BluezObjects::kObjectManagerInterface,
                                                             QStringLiteral("GetManagedObjects"));
    const QDBusReply<BluezObjects::ManagedObjects> reply = bus.call(call, QDBus::Block, kListTimeoutMs);
    std::string note;
    if (!reply.isValid()) {
        note = BluezObjects::notRunning(reply.error())
                   ? std::string(BluezObjects::kNotRunning)
                   : "cannot list the Bluetooth devices (" + reply.error().message().toStdString() + ")";
    } else {
        BluezObjects objects;
        objects.load(reply.value());
        // An adapter that is missing or powered off gives a note, yet the known devices are still
        // listed below.
        note = BluezObjects::adapterProblem(objects.adapterState());
        for (const BluezObjects::Device& device : objects.serialPortDevices()) {
            Tester tester;
            tester.kind = Kind::Bluetooth;
            // A device without an alias is shown by its address; the URI uses the address in both
            // cases.
            tester.name = device.alias.empty() ? device.address : device.alias;
            tester.uri = "bluez:" + device.address;
            tester.address = device.address;
            tester.paired = device.paired;
            tester.connected = device.connected;
            testers.push_back(tester);
        }
    }
    // Written on success too, so an empty note clears whatever the caller's string held.
    if (problem)
        *problem = note;
    SystemBus::close(bus);
    return testers;
}

std::vector<TesterList::Tester> TesterList::serialPorts(const std::filesystem::path& folder)
{
    std::vector<Tester> ports;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing: error is set,
    // the body is not entered and the list stays empty. A failure while advancing ends the loop
    // with the ports found so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code unresolved;
        const std::filesystem::path device = std::filesystem::canonical(entry->path(), unresolved);
        if (unresolved || device.empty())
            continue; // a link to nothing
        Tester port;
        port.name = entry->path().filename().string();
        port.path = entry->path().string();
        port.device = device.string();
        // The rate spelled out, so an '@' in the port's name stays part of its path.
        port.uri = "serial:" + port.path + "@" + std::to_string(SerialAccessoryBackend::kDefaultBaud);
        ports.push_back(port);
    }
    // Directory order is unspecified, so sorting keeps the listing stable between calls.
    std::sort(ports.begin(), ports.end(), [](const Tester& a, const Tester& b) { return a.name < b.name; });
    return ports;
}

} // namespace norvalis
