#pragma once

#include <QDBusConnection>
#include <QString>

#include <string>

namespace norvalis {

// A private connection to the system bus at $DBUS_SYSTEM_BUS_ADDRESS (the standard socket when
// unset), read afresh on every call: the tests give each run a bus of its own.
class SystemBus {
public:
    // Connects under a name of its own; on failure `error` says why and the connection is not
    // connected (close it all the same).
    static QDBusConnection open(const QString& prefix, std::string* error = nullptr);
    static void close(QDBusConnection& connection);
    static QString address();
};

} // namespace norvalis
