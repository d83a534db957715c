/*
 * Decides from the kernel's routing tables whether the machine has a way out to the internet,
 * without sending anything. The two table texts are parsed into the names of interfaces with a
 * usable default route, and each name is then checked with the kernel until one is up. Parsing is
 * kept apart from reading the files, so it works on any table text.
 */
#include "platform/net/Reachability.h"

#include "frame/NumberText.h"
#include "platform/Log.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <net/if.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvalis {

namespace {

constexpr unsigned long kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned long kRouteReject = 0x0200; // RTF_REJECT

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// size of zero. An empty file gives an empty string, not nothing.
std::optional<std::string> readFile(const char* path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flags in hexadecimal; a field that is not one reads as no flags (so the route is skipped).
bool usableRoute(const std::string& interface, const std::string& flagsField)
{
    // "0003" has the up bit and not the reject bit, so it passes; "0201" has both and is skipped.
    const unsigned long flags = NumberText::whole<unsigned long>(flagsField, 16).value_or(0);
    return interface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}

// "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." after a header line.
void addIpv4Defaults(std::string_view table, std::vector<std::string>& interfaces)
{
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> interface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        if (destination == "00000000" && mask == "00000000" && usableRoute(interface, flags))
            interfaces.push_back(interface);
    }
}

// "destination prefix-length source source-length next-hop metric refcount use flags interface".
void addIpv6Defaults(std::string_view table, std::vector<std::string>& interfaces)
{
    std::istringstream lines{std::string(table)};
    std::string line;
    // This table has no header, so the first line is already a route.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, sourceLength, nextHop, metric, refCount, use, flags, interface;
        if (!(fields >> destination >> length >> source >> sourceLength >> nextHop >> metric >> refCount >> use >> flags
              >> interface))
            continue;
        // The address is written as 32 hexadecimal digits without colons, and only prefix length
        // 00 covers every address.
        if (destination == std::string(32, '0') && length == "00"
            && usableRoute(interface, flags))
            interfaces.push_back(interface);
    }
}

// Asked of the kernel through a socket, so the answer is that of this process's network
// namespace (sysfs may show another one).
bool interfaceIsUp(const std::string& name)
{
    // The socket is just a handle for the ioctl; no packet is sent through it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A name that fills IFNAMSIZ would leave no room for its terminating zero.
    if (fd < 0 || name.size() >= IFNAMSIZ) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    // The flags are read only if the ioctl succeeded. The loopback test also catches a loopback
    // interface that is not called "lo".
    const bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP)
                    && !(request.ifr_flags & IFF_LOOPBACK);
    ::close(fd);
    return up;
}

} // namespace

// IPv4 names come first, and an interface with a default route in both tables is listed twice.
std::vector<std::string> Reachability::defaultRouteInterfaces(std::string_view ipv4Table, std::string_view ipv6Table)
{
    std::vector<std::string> interfaces;
    addIpv4Defaults(ipv4Table, interfaces);
    addIpv6Defaults(ipv6Table, interfaces);
    return interfaces;
}

std::optional<unsigned> Reachability::flagsForAnyAddress()
{
    const std::optional<std::string> ipv4 = readFile("/proc/net/route");
    const std::optional<std::string> ipv6 = readFile("/proc/net/ipv6_route"); // absent without IPv6
    // One readable table is enough; the other then counts as empty. Nothing means "unknown", while
    // 0 below means that no usable default route was found.
    if (!ipv4 && !ipv6) {
        Log::line("reachability: cannot read the routing tables in /proc/net");
        return std::nullopt;
    }
    for (const std::string& interface : defaultRouteInterfaces(ipv4.value_or(""), ipv6.value_or("")))
        if (interfaceIsUp(interface))
            return kReachable;
    return 0u;
}

bool Reachability::connectedToNetwork()
{
    const std::optional<unsigned> flags = flagsForAnyAddress();
    return flags && (*flags & kReachable) && !(*flags & kConnectionRequired);
}

} // namespace norvalis
