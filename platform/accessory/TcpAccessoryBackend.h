#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <sys/socket.h>

class QSocketNotifier;

namespace norvalis {

class FdChannel;

// tcp:HOST:PORT (HOST may be [IPv6]): a client of a serial-to-network bridge. An established
// connection is a connect and its closing a disconnect. Failed attempts and lost connections
// are retried after a back-off that starts at kFirstRetry and doubles up to kLongestRetry.
class TcpAccessoryBackend : public AccessoryBackend {
public:
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{5000};
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};

    // Factory of the "tcp" scheme: argument HOST:PORT.
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string& error);

    TcpAccessoryBackend(std::string host, std::string port);
    ~TcpAccessoryBackend() override;

    std::string uri() const override;
    void start(Events events) override;
    bool open() override;
    void close() override;
    bool hasBytesAvailable() const override;
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasSpaceAvailable() const override;
    long write(const std::uint8_t* bytes, std::size_t length) override;

private:
    struct Address {
        sockaddr_storage address{};
        socklen_t length = 0;
    };

    void beginRound();
    void tryAddress();
    void finishAttempt();
    void attemptFailed(const std::string& cause);
    void dropPending();
    void connected(int fd);
    void vanish(const std::string& cause);
    void scheduleRetry();

    std::string host_;
    std::string port_;
    Events events_;
    QObject context_;
    QTimer retryTimer_;
    QTimer connectTimer_;
    std::vector<Address> addresses_;
    std::size_t next_ = 0;
    int pendingFd_ = -1;
    std::unique_ptr<QSocketNotifier> pendingNotifier_;
    std::unique_ptr<FdChannel> channel_;
    std::chrono::milliseconds backoff_ = kFirstRetry;
    std::string lastProblem_;
};

} // namespace norvalis
