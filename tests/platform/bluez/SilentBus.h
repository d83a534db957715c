/*
 * Binds three listening sockets in different address families and hands them to one thread, which
 * accepts clients and files their descriptors away, so a client gets its connection and then waits
 * in vain. The constructor opens the listeners first, starts the thread next and finally names the
 * unix path in the environment. The destructor runs the other way: it clears the variable, ends
 * the thread and only then closes descriptors. The two descriptor lists have no lock, so they
 * depend on this order.
 */
#pragma once

#include "tests/platform/support/TemporaryFolder.h"

#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace norvalis::test {

// A bus that takes every connection and never says a word: it listens on a unix path, an
// abstract unix name and 127.0.0.1, accepts on a thread of its own and keeps what it accepted
// open, unread. While it lives it is this process's system bus (path address unless told).
class SilentBus {
public:
    SilentBus()
    {
        sockaddr_un path{};
        path.sun_family = AF_UNIX;
        path_ = (folder_.path() / "silent_bus_socket").string();
        std::memcpy(path.sun_path, path_.data(), path_.size());
        listen(AF_UNIX, &path, sizeof path);

        sockaddr_un abstract{};
        abstract.sun_family = AF_UNIX;
        // The process id keeps test processes running side by side apart: an abstract name is no
        // file, so the temporary folder does not make it unique.
        abstractName_ = "norvalis-silent-bus-" + std::to_string(::getpid());
        // An abstract name starts after a zero byte, which the zero-initialised structure already
        // holds at sun_path[0].
        std::memcpy(abstract.sun_path + 1, abstractName_.data(), abstractName_.size());
        // Every byte within the given length belongs to an abstract name, so the length must end
        // with the last character; sizeof would bind a name padded with zeros, which a client
        // asking for the plain name would not find.
        listen(AF_UNIX, &abstract, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName_.size()));

        sockaddr_in tcp{};
        tcp.sin_family = AF_INET;
        tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at zero, so the kernel picks a free one, which getsockname reads back.
        const int listener = listen(AF_INET, &tcp, sizeof tcp);
        socklen_t length = sizeof tcp;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&tcp), &length);
        port_ = ntohs(tcp.sin_port);

        // Started after the last listen(), because the thread copies listeners_ into its poll set
        // once and would not notice a later addition.
        if (::pipe2(stop_, O_CLOEXEC) == 0)
            acceptor_ = std::thread([this] { acceptAll(); });
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", pathAddress().c_str());
    }
    ~SilentBus()
    {
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (acceptor_.joinable()) {
            const char stop = 1;
            // The thread polls without a timeout, so this byte is what wakes it and ends its loop.
            [[maybe_unused]] const auto written = ::write(stop_[1], &stop, 1);
            // After the join no other thread touches accepted_, so the lists can be walked and
            // closed below.
            acceptor_.join();
        }
        for (int fd : {stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
        for (int fd : listeners_)
            ::close(fd);
        for (int fd : accepted_)
            ::close(fd);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    std::string pathAddress() const { return "unix:path=" + path_; }
    std::string abstractAddress() const { return "unix:abstract=" + abstractName_; }
    std::string tcpAddress() const { return "tcp:host=127.0.0.1,port=" + std::to_string(port_); }
    // Used from now on as the system bus.
    static void use(const std::string& address) { qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str()); }

private:
    template <typename Address>
    int listen(int family, const Address* address, socklen_t length)
    {
        const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(address), length) != 0 || ::listen(fd, 16) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        listeners_.push_back(fd);
        return fd;
    }

    void acceptAll()
    {
        // Entry 0 is the stop pipe; the listeners follow from index 1, where the accepting loop
        // begins.
        std::vector<pollfd> watched{{stop_[0], POLLIN, 0}};
        for (int fd : listeners_)
            watched.push_back({fd, POLLIN, 0});
        while (::poll(watched.data(), watched.size(), -1) >= 0 && !(watched[0].revents & POLLIN))
            for (std::size_t i = 1; i < watched.size(); ++i)
                if (watched[i].revents & POLLIN) {
                    const int client = ::accept4(watched[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0)
                        accepted_.push_back(client); // held open, never read or answered
                }
    }

    TemporaryFolder folder_;
    std::string path_;
    std::string abstractName_;
    int port_ = 0;
    std::vector<int> listeners_;
    std::vector<int> accepted_;
    int stop_[2] = {-1, -1};
    std::thread acceptor_;
};

} // namespace norvalis::test
