#pragma once

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <string>

namespace norvalis {

// A private connection to the system bus at $DBUS_SYSTEM_BUS_ADDRESS (the standard socket when
// unset), read afresh on every call: the tests give each run a bus of its own.
class SystemBus {
public:
    // How long a bus that takes the connection may stay silent before open() gives up on it.
    // libdbus waits for the server's first answer with no time limit; a live bus answers within
    // milliseconds even on a loaded machine, and 3 s keeps a listing and the window's quit prompt.
    static constexpr std::chrono::milliseconds kAnswerTimeout{3000};

    // Connects under a name of its own; on failure `error` says why and the connection is not
    // connected (close it all the same). A bus that takes the connection but does not answer
    // within kAnswerTimeout is a failure too, found before libdbus would wait on it.
    static QDBusConnection open(const QString& prefix, std::string* error = nullptr);
    static void close(QDBusConnection& connection);
    static QString address();
};

} // namespace norvalis
