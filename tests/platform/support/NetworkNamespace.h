#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvalis::test {

// Shell commands that give a fresh network namespace loopback and an interface "norvalis0"
// holding 192.0.2.1/24 (a documentation address no real host has), down until set up. A dummy
// interface where the kernel has the driver, else one end of a veth pair.
inline const std::string kNamespaceInterface =
    "ip link set lo up && "
    "{ ip link add norvalis0 type dummy 2>/dev/null || "
    "  { ip link add norvalis0 type veth peer name norvalis1 && ip link set norvalis1 up; }; } && "
    "ip addr add 192.0.2.1/24 dev norvalis0";

inline constexpr int kNamespaceRefused = -1;

// Runs `setup` and then `body` in a child process inside new namespaces (`flags` of unshare)
// and returns the body's result (0..99), kNamespaceRefused when such namespaces are not
// permitted here (they need root), or -2 when the set-up failed.
inline int runInNamespaces(int flags, const std::function<bool()>& setup, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(flags) != 0)
            ::_exit(100);
        if (!setup())
            ::_exit(101);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    if (WEXITSTATUS(status) == 100)
        return kNamespaceRefused;
    return WEXITSTATUS(status) == 101 ? -2 : WEXITSTATUS(status);
}

// The same in a new network namespace, set up by the shell commands `setup`.
inline int runInNetworkNamespace(const std::string& setup, const std::function<int()>& body)
{
    return runInNamespaces(CLONE_NEWNET, [&setup] { return std::system(setup.c_str()) == 0; }, body);
}

// Runs `body` in a child process inside new mount and network namespaces whose resolver never
// answers: /etc/resolv.conf names 127.0.0.1 (giving up after two seconds), where a UDP and a
// TCP socket on port 53 take the queries and reply to none. `body` is given the UDP socket
// (to see that queries came). Returns as runInNamespaces does.
inline int runWithSilentResolver(const std::filesystem::path& scratch, const std::function<int(int)>& body)
{
    int udp = -1;
    const auto setup = [&scratch, &udp] {
        const std::filesystem::path conf = scratch / "resolv.conf";
        if (std::system("ip link set lo up") != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || !(std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:2 attempts:1\n")
            || ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            return false;
        sockaddr_in dns{};
        dns.sin_family = AF_INET;
        dns.sin_port = htons(53);
        dns.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
        return ::bind(udp, reinterpret_cast<sockaddr*>(&dns), sizeof dns) == 0
               && ::bind(tcp, reinterpret_cast<sockaddr*>(&dns), sizeof dns) == 0 && ::listen(tcp, 8) == 0;
    };
    return runInNamespaces(CLONE_NEWNET | CLONE_NEWNS, setup, [&body, &udp] { return body(udp); });
}

} // namespace norvalis::test
