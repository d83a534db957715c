#include "platform/accessory/bluez/SystemBus.h"

#include <QDBusError>

#include <atomic>

namespace norvalis {

namespace {
constexpr const char* kStandardAddress = "unix:path=/var/run/dbus/system_bus_socket";
}

QString SystemBus::address()
{
    const QString given = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return given.isEmpty() ? QString(kStandardAddress) : given;
}

QDBusConnection SystemBus::open(const QString& prefix, std::string* error)
{
    static std::atomic<unsigned long> made = 0; // the Settings screen lists on a worker thread
    QDBusConnection connection = QDBusConnection::connectToBus(address(), prefix + "-" + QString::number(++made));
    if (!connection.isConnected() && error)
        *error = "no system bus at " + address().toStdString() + " (" + connection.lastError().message().toStdString() + ")";
    return connection;
}

void SystemBus::close(QDBusConnection& connection)
{
    const QString name = connection.name();
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

} // namespace norvalis
