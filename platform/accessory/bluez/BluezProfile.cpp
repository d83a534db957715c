/*
 * Passes the calls BlueZ makes on the exported profile object on to the callbacks given at
 * construction. A new connection's socket is duplicated first and then offered to the connected
 * callback, whose return value decides whether the copy is kept or closed with an error reply.
 */
#include "platform/accessory/bluez/BluezProfile.h"

#include <fcntl.h>
#include <unistd.h>

namespace norvalis {

BluezProfile::BluezProfile(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

bool BluezProfile::exportOn(QDBusConnection& connection, const QString& path)
{
    return connection.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
}

void BluezProfile::NewConnection(const QDBusObjectPath& device, const QDBusUnixFileDescriptor& fd, const QVariantMap&)
{
    // The message's descriptor closes with the message: keep a copy of our own.
    const int own = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (own >= 0 && callbacks_.connected && callbacks_.connected(device.path().toStdString(), own))
        return;
    // Still ours when the callback is unset or returned false; -1 means there was no copy to
    // close.
    if (own >= 0)
        ::close(own);
    sendErrorReply(QStringLiteral("org.bluez.Error.Rejected"), QStringLiteral("not the tester Norvalis waits for"));
}

void BluezProfile::RequestDisconnection(const QDBusObjectPath& device)
{
    if (callbacks_.disconnectionRequested)
        callbacks_.disconnectionRequested(device.path().toStdString());
}

void BluezProfile::Release()
{
    if (callbacks_.released)
        callbacks_.released();
}

} // namespace norvalis
