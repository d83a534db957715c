#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include <sched.h>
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

// Runs the shell `setup` and then `body` in a child process inside a new network namespace and
// returns the body's result (0..99), kNamespaceRefused when namespaces are not permitted here
// (they need root), or -2 when the set-up failed.
inline int runInNetworkNamespace(const std::string& setup, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(100);
        if (std::system(setup.c_str()) != 0)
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

} // namespace norvalis::test
