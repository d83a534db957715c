#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvalis {

// Whether the internet can be reached without first bringing up a connection. The machine
// counts as reachable when its kernel routing table (IPv4 or IPv6) holds a default route over
// an interface that is up; loopback and reject routes do not count.
class Reachability {
public:
    enum Flags : unsigned {
        kReachable = 2,
        kConnectionRequired = 4,
    };

    // The flags for the all-zero address (any internet address), or nothing when the routing
    // tables cannot be read.
    static std::optional<unsigned> flagsForAnyAddress();
    // True only when the flags could be read, kReachable is set and kConnectionRequired clear.
    static bool connectedToNetwork();

    // The interfaces named by usable default routes of /proc/net/route and /proc/net/ipv6_route
    // texts: up, not rejecting, not on loopback ("lo"). Whether each interface is up is the
    // caller's check.
    static std::vector<std::string> defaultRouteInterfaces(std::string_view ipv4Table, std::string_view ipv6Table);
};

} // namespace norvalis
