#pragma once

#include "tests/platform/support/DescriptorIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace norvalis::test {

// A TCP server on 127.0.0.1 that the TCP backend connects to: it accepts one client at a time,
// sends it bytes and can close it.
class LoopbackPeer {
public:
    // port 0: any free port.
    explicit LoopbackPeer(int port = 0)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const int reuse = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(listener_, 4) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        closeClient();
        if (listener_ >= 0)
            ::close(listener_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    std::string uri() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

    // Runs the event loop until a client connected; false at the deadline.
    bool accept()
    {
        return waitUntil([this] {
            client_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return client_ >= 0;
        });
    }

    bool write(const std::vector<std::uint8_t>& bytes) { return writeAll(client_, bytes); }
    std::vector<std::uint8_t> receive(std::size_t count) { return receiveAtLeast(client_, count); }

    // The port the connected client sends from.
    int clientPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (client_ < 0 || ::getpeername(client_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    void closeClient()
    {
        if (client_ >= 0)
            ::close(client_);
        client_ = -1;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

} // namespace norvalis::test
