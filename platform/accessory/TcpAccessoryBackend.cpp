/*
 * Connects to a TCP host without blocking the event loop, and keeps trying until a socket can be
 * handed to attach(). A round starts in beginRound(), looks the host up, and walks the addresses
 * with tryAddress(); finishAttempt() or the connect timer ends an attempt that is in flight.
 * Failures meet in attemptFailed(), which moves on to the next address or arms the retry timer for
 * a new round. At most one attempt is pending, held in pendingFd_ and pendingNotifier_ together.
 */
#include "platform/accessory/TcpAccessoryBackend.h"

#include "platform/Log.h"
#include "platform/accessory/AccessoryUri.h"

#include <QSocketNotifier>

#include <algorithm>
#include <sys/socket.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>
#include <utility>

namespace norvalis {

namespace {
// A bridge that vanished without closing (power cut, cable pulled) stops answering keep-alive
// probes: after 10 s of silence a probe every 5 s, and the third unanswered one ends the
// connection, some 25 s in all. Data we sent that stays unacknowledged for 30 s ends it too.
// A tester that is only silent behind a live bridge answers the probes and stays connected.
constexpr int kKeepAliveIdleSeconds = 10;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 3;
constexpr unsigned kUnacknowledgedTimeoutMs = 30000;

void keepAlive(int fd)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds, sizeof kKeepAliveIntervalSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedTimeoutMs, sizeof kUnacknowledgedTimeoutMs);
}
} // namespace

std::unique_ptr<AccessoryBackend> TcpAccessoryBackend::create(const std::string& argument, std::string* error)
{
    // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:7000" gives
    // "[::1]" and "7000", and the brackets then come off. Without a colon both parts stay empty
    // and the check below refuses them.
    const std::size_t colon = argument.rfind(':');
    std::string host = colon == std::string::npos ? std::string() : argument.substr(0, colon);
    const std::string port = colon == std::string::npos ? std::string() : argument.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || !AccessoryUri::number(port, 1, 65535)) {
        if (error)
            *error = "tcp: needs a host and a port 1..65535 (tcp:HOST:PORT), got \"" + argument + "\"";
        return nullptr;
    }
    return std::make_unique<TcpAccessoryBackend>(host, port);
}

TcpAccessoryBackend::TcpAccessoryBackend(std::string host, std::string port)
    : host_(std::move(host)), port_(std::move(port))
{
    retryTimer_.setSingleShot(true);
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(kConnectTimeout);
    QObject::connect(&retryTimer_, &QTimer::timeout, &context_, [this] { beginRound(); });
    // The timed-out socket goes first, because attemptFailed() may start the next address at once
    // and fill the same pending members.
    QObject::connect(&connectTimer_, &QTimer::timeout, &context_, [this] {
        dropPending();
        attemptFailed("connection timed out");
    });
}

TcpAccessoryBackend::~TcpAccessoryBackend()
{
    dropPending();
}

std::string TcpAccessoryBackend::uri() const
{
    // Puts back the brackets that create() took off, so the host and port can be told apart again.
    const bool ipv6 = host_.find(':') != std::string::npos;
    return "tcp:" + (ipv6 ? "[" + host_ + "]" : host_) + ":" + port_;
}

// One round tries every address of the host in turn. The lookup may take long (a resolver that
// does not answer): readings and clicks go on meanwhile.
void TcpAccessoryBackend::beginRound()
{
    // A lookup still running will itself end in a connection or a retry, so a second one is not
    // started beside it.
    if (resolving_)
        return;
    resolving_ = true;
    HostLookup::start(host_, port_, context_, [this](HostLookup::Answer answer) {
        resolving_ = false;
        resolved(std::move(answer));
    });
}

void TcpAccessoryBackend::resolved(HostLookup::Answer answer)
{
    addresses_ = std::move(answer.addresses);
    next_ = 0;
    // With no addresses, attemptFailed() raises next_ to 1, finds nothing below a size of 0, and
    // goes straight to the log and the retry.
    if (addresses_.empty()) {
        attemptFailed(answer.problem);
        return;
    }
    tryAddress();
}

void TcpAccessoryBackend::tryAddress()
{
    const HostLookup::Address& target = addresses_[next_];
    // SOCK_NONBLOCK lets connect() return before the handshake is over; SOCK_CLOEXEC keeps the
    // descriptor out of programs this process may execute.
    const int fd = ::socket(target.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        attemptFailed(std::string("cannot create a socket: ") + std::strerror(errno));
        return;
    }
    keepAlive(fd);
    // Even a non-blocking connect may succeed at once, and then no notifier or timer is needed.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target.address), target.length) == 0) {
        connected(fd);
        return;
    }
    if (errno != EINPROGRESS) {
        // The text is taken before close(), which may change errno.
        const std::string cause = std::strerror(errno);
        ::close(fd);
        attemptFailed(cause);
        return;
    }
    pendingFd_ = fd;
    // The socket turns writable when the attempt ends, whether it succeeded or failed;
    // finishAttempt() finds out which.
    pendingNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(pendingNotifier_.get(), &QSocketNotifier::activated, &context_, [this] { finishAttempt(); });
    connectTimer_.start();
}

void TcpAccessoryBackend::finishAttempt()
{
    if (pendingFd_ < 0)
        return;
    // SO_ERROR holds the outcome of the connect: 0 for success, otherwise the errno value of the
    // failure.
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(pendingFd_, SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
        failure = errno;
    // Taking the descriptor out of pendingFd_ passes its ownership on, so a later dropPending()
    // cannot close a socket already given to attach().
    const int fd = std::exchange(pendingFd_, -1);
    connectTimer_.stop();
    // Deletion waits for the event loop, so the notifier is switched off now to stay quiet until
    // then. Releasing it also leaves the member free for the next address.
    pendingNotifier_->setEnabled(false);
    pendingNotifier_.release()->deleteLater(); // it is emitting this very call
    if (failure == 0) {
        connected(fd);
        return;
    }
    ::close(fd);
    attemptFailed(std::strerror(failure));
}

// With three addresses, next_ goes 0, 1, 2 through the attempts and reaches 3 on the last failure,
// which ends the round. Only that last cause is logged, and not again while it stays the same.
void TcpAccessoryBackend::attemptFailed(const std::string& cause)
{
    if (++next_ < addresses_.size()) {
        tryAddress();
        return;
    }
    if (cause != lastProblem_) {
        lastProblem_ = cause;
        Log::line(uri() + ": cannot connect (" + cause + "), retrying");
    }
    scheduleRetry();
}

void TcpAccessoryBackend::dropPending()
{
    // Timer and notifier go before the descriptor is closed, so neither can act on a number the
    // system may hand out again.
    connectTimer_.stop();
    pendingNotifier_.reset();
    if (pendingFd_ >= 0)
        ::close(std::exchange(pendingFd_, -1));
}

void TcpAccessoryBackend::connected(int fd)
{
    // A new connection clears the history: its later loss is retried after 250 ms again, and a
    // repeated problem is logged anew.
    backoff_ = kFirstRetry;
    lastProblem_.clear();
    attach(fd);
}

void TcpAccessoryBackend::scheduleRetry()
{
    // The wait is used first and doubled after: 250, 500, 1000, 2000, 4000, then 5000 ms from
    // there on.
    retryTimer_.start(backoff_);
    backoff_ = std::min(backoff_ * 2, kLongestRetry);
}

} // namespace norvalis
