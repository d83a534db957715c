/*
 * Opens private, uniquely named connections to the system bus after checking with plain sockets
 * that the server talks at all. open() picks the address, silent() splits it into entries and
 * tries them in order, and a Socket per attempt connects and sends a first greeting under one
 * shared deadline. Unless that trial ends in silence, libdbus then connects on a new socket of its
 * own. close() ends the connection that open() returned, by its name.
 */
#include "platform/accessory/bluez/SystemBus.h"

#include <QDBusError>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace norvalis {

namespace {
constexpr const char* kStandardAddress = "unix:path=/var/run/dbus/system_bus_socket";
using Clock = std::chrono::steady_clock;

// One entry of a D-Bus address list: "unix:path=/run/bus", "tcp:host=127.0.0.1,port=5000".
struct BusEntry {
    std::string transport;
    std::map<std::string, std::string> keys;
};

// -1 marks a character that is no hex digit; unescaped() relies on it to leave a malformed escape
// as it stands.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Values may escape any byte as %xx.
std::string unescaped(std::string_view value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both digits must lie inside the value: in "%2f" they give 2 * 16 + 15 = 47, a slash,
        // while a '%' with fewer than two characters after it is copied literally.
        const int high = i + 2 < value.size() && value[i] == '%' ? hexDigit(value[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(value[i + 2]) : -1;
        if (low >= 0) {
            plain += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// Splits the list at ';' and an entry's keys at ','. Text without a colon and pairs without '='
// are skipped, and a repeated key keeps its last value.
std::vector<BusEntry> entries(const std::string& address)
{
    std::vector<BusEntry> list;
    std::size_t start = 0;
    while (start <= address.size()) {
        // find() gives npos at the last entry, which min() turns into the end of the text; start
        // then becomes size + 1 and the loop stops.
        const std::size_t end = std::min(address.find(';', start), address.size());
        const std::string_view text = std::string_view(address).substr(start, end - start);
        const std::size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            BusEntry entry{std::string(text.substr(0, colon)), {}};
            std::size_t at = colon + 1;
            while (at < text.size()) {
                const std::size_t comma = std::min(text.find(',', at), text.size());
                const std::string_view pair = text.substr(at, comma - at);
                const std::size_t equals = pair.find('=');
                if (equals != std::string_view::npos)
                    entry.keys[std::string(pair.substr(0, equals))] = unescaped(pair.substr(equals + 1));
                at = comma + 1;
            }
            list.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return list;
}

int millisecondsLeft(Clock::time_point deadline)
{
    // Clamped at zero, since poll() takes a negative timeout as no limit; a deadline already past
    // becomes a single check without waiting.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// What a bus entry does when spoken to: it answers (or closes, which libdbus reports at once),
// stays silent, cannot be reached (libdbus goes on to the next entry), or is of a kind not tried.
enum class Reply { Answers, Silent, Unreachable, NotTried };

class Socket {
public:
    // Non-blocking, so connect() returns at once and the waiting is left to ready(), which keeps
    // the deadline.
    explicit Socket(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Connected before the deadline: Answers stands for "connected" here.
    Reply connect(const sockaddr* address, socklen_t length, Clock::time_point deadline)
    {
        if (fd_ < 0)
            return Reply::Unreachable;
        if (::connect(fd_, address, length) == 0)
            return Reply::Answers;
        if (errno == EAGAIN) // a unix socket whose queue is full: nobody takes connections
            return Reply::Silent;
        if (errno != EINPROGRESS)
            return Reply::Unreachable;
        if (!ready(POLLOUT, deadline))
            return Reply::Silent;
        // Writable means just that the attempt is over; SO_ERROR tells whether it succeeded or,
        // for example, was refused.
        int failure = 0;
        socklen_t size = sizeof failure;
        return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 ? Reply::Answers
                                                                                              : Reply::Unreachable;
    }

    // The client's first words (the credentials byte, a bare AUTH), then whether anything comes back.
    Reply greet(Clock::time_point deadline)
    {
        // The leading NUL rules out strlen(): sizeof counts 8 bytes with the terminator, so 7 are
        // sent.
        static constexpr char kHello[] = "\0AUTH\r\n";
        if (::send(fd_, kHello, sizeof kHello - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof kHello - 1))
            return Reply::Answers; // a refusal libdbus reports at once
        // ready() does not look at revents, so a hang-up or a socket error counts as an answer
        // just as data does.
        return ready(POLLIN, deadline) ? Reply::Answers : Reply::Silent;
    }

private:
    bool ready(short events, Clock::time_point deadline) const
    {
        pollfd watched{fd_, events, 0};
        for (;;) {
            // The time left is worked out anew after a signal interrupts the wait, so EINTR does
            // not extend the deadline.
            const int ready = ::poll(&watched, 1, millisecondsLeft(deadline));
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR)
                return false;
        }
    }

    int fd_;
};

Reply spokenTo(int family, const sockaddr* address, socklen_t length, Clock::time_point deadline)
{
    Socket socket(family);
    const Reply connected = socket.connect(address, length, deadline);
    return connected == Reply::Answers ? socket.greet(deadline) : connected;
}

Reply unixReply(const BusEntry& entry, Clock::time_point deadline)
{
    const auto path = entry.keys.find("path");
    const auto abstract = entry.keys.find("abstract");
    // path wins when both keys are given. The mixed conditional yields a temporary string, which
    // this reference keeps alive until the function returns.
    const std::string& name = path != entry.keys.end() ? path->second
                              : abstract != entry.keys.end() ? abstract->second
                                                             : std::string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract != entry.keys.end() && path == entry.keys.end() ? 1 : 0;
    if (name.empty() || name.size() + offset >= sizeof address.sun_path)
        return Reply::NotTried; // left to libdbus, which says what is wrong with it
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // A path counts its terminating NUL, an abstract name its leading one: with sun_path at offset
    // 2, "/run/bus" gives 2 + 0 + 8 + 1 = 11 and the abstract "bus" 2 + 1 + 3 + 0 = 6. A trailing
    // NUL would be part of an abstract name and so name another socket.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (offset ? 0 : 1));
    return spokenTo(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

// Every address of the host in turn, as libdbus tries them.
Reply tcpReply(const BusEntry& entry, Clock::time_point deadline)
{
    const auto host = entry.keys.find("host");
    const auto port = entry.keys.find("port");
    if (port == entry.keys.end())
        return Reply::NotTried;
    addrinfo hints{};
    // Without a socket type getaddrinfo() would list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    const auto family = entry.keys.find("family");
    if (family != entry.keys.end())
        hints.ai_family = family->second == "ipv6" ? AF_INET6 : family->second == "ipv4" ? AF_INET : AF_UNSPEC;
    addrinfo* found = nullptr;
    const std::string name = host != entry.keys.end() ? host->second : "localhost";
    if (::getaddrinfo(name.c_str(), port->second.c_str(), &hints, &found) != 0)
        return Reply::Unreachable;
    Reply reply = Reply::Unreachable;
    // Goes on past unreachable addresses alone; one that answers or stays silent settles the
    // entry.
    for (const addrinfo* each = found; each && reply == Reply::Unreachable; each = each->ai_next)
        reply = spokenTo(each->ai_family, each->ai_addr, each->ai_addrlen, deadline);
    ::freeaddrinfo(found);
    return reply;
}

// Whether libdbus would wait on a silent server: it takes the first entry it can connect to
// and waits there for the server's answer with no time limit.
bool silent(const std::string& address)
{
    // One deadline for the whole list, so the socket waits of several entries share the 3 s
    // instead of getting 3 s apiece.
    const Clock::time_point deadline = Clock::now() + SystemBus::kAnswerTimeout;
    for (const BusEntry& entry : entries(address)) {
        const Reply reply = entry.transport == "unix" ? unixReply(entry, deadline)
                            : entry.transport == "tcp" ? tcpReply(entry, deadline)
                                                       : Reply::NotTried;
        // The first entry that is not unreachable decides. NotTried gives false as well, which
        // leaves such an address to libdbus.
        if (reply != Reply::Unreachable)
            return reply == Reply::Silent;
    }
    return false;
}
} // namespace

QString SystemBus::address()
{
    const QString given = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return given.isEmpty() ? QString(kStandardAddress) : given;
}

QDBusConnection SystemBus::open(const QString& prefix, std::string* error)
{
    static std::atomic<unsigned long> made = 0; // the Settings screen lists on a worker thread
    // Qt returns the existing connection when a name is used again, so the counter keeps two
    // callers from sharing one and closing it under each other.
    const QString name = prefix + "-" + QString::number(++made);
    const QString where = address();
    if (silent(where.toStdString())) {
        if (error)
            *error = "system bus at " + where.toStdString() + " does not answer (nothing in "
                   + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kAnswerTimeout).count()) + " s)";
        return QDBusConnection(QString()); // connected to nothing, so nothing to close
    }
    QDBusConnection connection = QDBusConnection::connectToBus(where, name);
    if (!connection.isConnected() && error)
        *error = "no system bus at " + where.toStdString() + " (" + connection.lastError().message().toStdString() + ")";
    return connection;
}

void SystemBus::close(QDBusConnection& connection)
{
    // The name has to be read before the handle is replaced, and the handle dropped before
    // disconnecting, because Qt keeps the connection open while a QDBusConnection still refers to
    // it.
    const QString name = connection.name();
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

} // namespace norvalis
