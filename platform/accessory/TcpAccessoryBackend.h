#pragma once

#include "platform/accessory/ChannelBackend.h"
#include "platform/net/HostLookup.h"

#include <QTimer>

#include <chrono>

class QSocketNotifier;

namespace norvalis {

// tcp:HOST:PORT (HOST may be [IPv6]): a client of a serial-to-network bridge. An established
// connection is a connect and its closing a disconnect. Failed attempts and lost connections
// are retried after a back-off that starts at kFirstRetry and doubles up to kLongestRetry.
class TcpAccessoryBackend : public ChannelBackend {
public:
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{5000};
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};

    // Factory of the "tcp" scheme: argument HOST:PORT.
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string* error = nullptr);

    TcpAccessoryBackend(std::string host, std::string port);
    ~TcpAccessoryBackend() override;

    std::string uri() const override;

private:
    void watch() override { beginRound(); }
    void detached() override { scheduleRetry(); }
    // Looks the host up (off this thread), then tries its addresses.
    void beginRound();
    void resolved(HostLookup::Answer answer);
    void tryAddress();
    void finishAttempt();
    void attemptFailed(const std::string& cause);
    void dropPending();
    void connected(int fd);
    void scheduleRetry();

    std::string host_;
    std::string port_;
    QTimer retryTimer_;
    QTimer connectTimer_;
    std::vector<HostLookup::Address> addresses_;
    bool resolving_ = false;
    std::size_t next_ = 0;
    int pendingFd_ = -1;
    std::unique_ptr<QSocketNotifier> pendingNotifier_;
    std::chrono::milliseconds backoff_ = kFirstRetry;
    std::string lastProblem_;
};

} // namespace norvalis
