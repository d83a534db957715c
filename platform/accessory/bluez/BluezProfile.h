#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <string>

namespace norvalis {

// Our org.bluez.Profile1 object: BlueZ hands it the connected RFCOMM socket of a device
// (NewConnection) and asks it to let go (RequestDisconnection, Release).
class BluezProfile : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Profile1")

public:
    struct Callbacks {
        // A connected socket of the device; true when taken (the callee owns fd then).
        std::function<bool(const std::string& device, int fd)> connected;
        std::function<void(const std::string& device)> disconnectionRequested;
        std::function<void()> released;
    };

    explicit BluezProfile(Callbacks callbacks);

    // Exports the object at `path` on the connection; false when that path is taken.
    bool exportOn(QDBusConnection& connection, const QString& path);

public Q_SLOTS:
    Q_SCRIPTABLE void NewConnection(const QDBusObjectPath& device, const QDBusUnixFileDescriptor& fd,
                                    const QVariantMap& properties);
    Q_SCRIPTABLE void RequestDisconnection(const QDBusObjectPath& device);
    Q_SCRIPTABLE void Release();

private:
    Callbacks callbacks_;
};

} // namespace norvalis
