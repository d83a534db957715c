/*
 * Serves frames to clients connected over loopback TCP. open makes the listening socket, and
 * deliver then runs once per frame: it takes in the waiting clients through acceptClients before
 * sending to those in clients_. The sockets are nonblocking, so neither accepting nor sending
 * holds up the caller.
 */
#include "cli/TcpListenOutput.h"

#include "platform/Log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

namespace norvalis::cli {

std::unique_ptr<TcpListenOutput> TcpListenOutput::open(std::uint16_t port, std::string* error)
{
    auto output = std::unique_ptr<TcpListenOutput>(
        new TcpListenOutput(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)));
    const int fd = output->listener_.get();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int yes = 1;
    socklen_t length = sizeof address;
    // The chain stops at the first failing call, so errno still belongs to it when the message is
    // made. SO_REUSEADDR has to be set before bind to count. getsockname reads the real port back,
    // which matters when port is 0 and the kernel picks one.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0
        || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (error)
            *error = systemError("cannot listen on 127.0.0.1:" + std::to_string(port));
        return nullptr;
    }
    std::fprintf(stderr, "listening: 127.0.0.1:%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
    return output;
}

bool TcpListenOutput::deliver(const std::uint8_t* bytes, std::size_t count)
{
    acceptClients();
    // The index moves on only when a client stays, because erase shifts the next client into the
    // same slot.
    for (std::size_t i = 0; i < clients_.size();) {
        FrameReceiver& client = *clients_[i];
        if (!client.drainInput() || client.send(bytes, count) == FrameReceiver::Result::Gone)
            clients_.erase(clients_.begin() + static_cast<long>(i));
        else
            ++i;
    }
    return true;
}

void TcpListenOutput::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                Log::line("norvalis-cli simulate: " + systemError("accept failed"));
            return;
        }
        // Accepting and closing takes the extra client off the kernel's queue instead of leaving
        // it to wait there.
        if (clients_.size() >= kMaxClients) {
            Log::line("norvalis-cli simulate: refused a client, " + std::to_string(kMaxClients) + " are connected");
            ::close(fd);
            continue;
        }
        clients_.push_back(std::make_unique<FrameReceiver>(fd));
    }
}

} // namespace norvalis::cli
