/*
 * Checks how default routes decide whether the network counts as reachable, from two sides.
 * Made-up IPv4 and IPv6 route tables go to the parser as text, which needs no privileges. The
 * whole query then runs against a real kernel, first in network namespaces set up by shell
 * commands and then on the machine itself; both of those tests skip where the surroundings do not
 * allow them.
 */
#include "platform/net/Reachability.h"

#include "tests/platform/support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace norvalis {
namespace {

const char* kIpv4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Destination and mask are eight hexadecimal digits each, and a default route has both at zero.
// The gateway, counters and metric are fixed, since no case here varies them.
std::string ipv4Route(const char* interface, const char* destination, const char* flags, const char* mask)
{
    return std::string(interface) + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

std::string ipv6Route(const char* destination, const char* length, const char* flags, const char* interface)
{
    return std::string(destination) + " " + length + " " + std::string(32, '0') + " 00 " + std::string(32, '0')
           + " 00000400 00000001 00000000 " + flags + " " + interface + "\n";
}

TEST(ReachabilityTest, OnlyUsableDefaultRoutesCount)
{
    const std::string zero(32, '0');
    const std::string ipv4 = std::string(kIpv4Header) + ipv4Route("eth0", "00000000", "0003", "00000000")
                             + ipv4Route("eth1", "000200C0", "0001", "00FFFFFF")  // not a default route
                             + ipv4Route("lo", "00000000", "0003", "00000000")    // loopback
                             + ipv4Route("eth2", "00000000", "0201", "00000000")  // reject
                             + ipv4Route("eth3", "00000000", "0002", "00000000")  // not up
                             + ipv4Route("eth4", "00000000", "zz", "00000000");   // unreadable flags
    // The flags are hexadecimal bit sets: 00200201 has the up bit 1 and the reject bit 200, so
    // wlan1 drops out although it is up. The wlan2 address keeps its 32 digits, 2 from fd and 30
    // zeros; its prefix length is 40 hexadecimal, 64 bits, so it is no default route.
    const std::string ipv6 = ipv6Route(zero.c_str(), "00", "00000003", "wlan0")
                             + ipv6Route(zero.c_str(), "00", "00200200", "lo")
                             + ipv6Route(zero.c_str(), "00", "00200201", "wlan1") // reject
                             + ipv6Route(("fd" + zero.substr(2)).c_str(), "40", "00000001", "wlan2");
    EXPECT_EQ(Reachability::defaultRouteInterfaces(ipv4, ipv6), (std::vector<std::string>{"eth0", "wlan0"}));
    EXPECT_TRUE(Reachability::defaultRouteInterfaces(kIpv4Header, "").empty());
    EXPECT_TRUE(Reachability::defaultRouteInterfaces("", "garbage\n").empty());
}

int reachableInNamespace(const std::string& setup)
{
    // The answer travels back as a number, 1 or 0, which leaves room for kNamespaceRefused as a
    // third result.
    return test::runInNetworkNamespace(setup, [] { return Reachability::connectedToNetwork() ? 1 : 0; });
}

TEST(ReachabilityTest, ANamespaceIsReachableOnlyWithADefaultRouteOverAnInterfaceThatIsUp)
{
    // The bare case runs first because it also shows whether namespaces are permitted; the later
    // calls do not check for a refusal again.
    const int bare = reachableInNamespace("ip link set lo up");
    if (bare == test::kNamespaceRefused)
        GTEST_SKIP() << "network namespaces are not permitted here (needs root: unshare -n)";
    EXPECT_EQ(bare, 0);
    const std::string routed = test::kNamespaceInterface + " && ip link set norvalis0 up && ip route add default dev norvalis0";
    EXPECT_EQ(reachableInNamespace(test::kNamespaceInterface + " && ip link set norvalis0 up"), 0); // no default route
    EXPECT_EQ(reachableInNamespace(routed), 1);
    // The kernel drops the route when its interface goes down; either way it is not reachable.
    EXPECT_EQ(reachableInNamespace(routed + " && ip link set norvalis0 down"), 0);
}

TEST(ReachabilityTest, ThisMachineIsReachableWhenItHasADefaultRoute)
{
    // The machine the tests run on has a default route; should it lack one, say so instead of
    // failing on the machine's set-up.
    if (std::system("ip route show default | grep -q . || ip -6 route show default | grep -q .") != 0)
        GTEST_SKIP() << "this machine has no default route";
    EXPECT_TRUE(Reachability::connectedToNetwork());
}

} // namespace
} // namespace norvalis
