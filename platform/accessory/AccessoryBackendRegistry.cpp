/*
 * Turns an accessory URI into a backend through one table of factories shared by the whole
 * program. A scheme must be registered before create is asked for it. Create cuts the URI into
 * scheme and argument and hands the argument to the scheme's factory; an unknown scheme and a
 * refused argument both end in a null result with a cause.
 */
#include "platform/accessory/AccessoryBackendRegistry.h"

#include "platform/accessory/ReplayAccessoryBackend.h"
#include "platform/accessory/SerialAccessoryBackend.h"
#include "platform/accessory/TcpAccessoryBackend.h"

#include <map>

namespace norvalis {

namespace {
std::map<std::string, AccessoryBackendRegistry::Factory>& factories()
{
    // Built on first use, so the table exists however early a scheme is registered.
    static std::map<std::string, AccessoryBackendRegistry::Factory> registered;
    return registered;
}

std::string knownSchemes()
{
    std::string names;
    // The map is sorted, so the names come out alphabetically: "replay, serial, tcp".
    for (const auto& [scheme, factory] : factories())
        names += (names.empty() ? "" : ", ") + scheme;
    return names;
}
// The scheme of a URI: the text before its first ':', '@' or ',' ("sim" of "sim@8").
std::string schemeOf(const std::string& uri)
{
    return uri.substr(0, uri.find_first_of(":@,"));
}
} // namespace

void AccessoryBackendRegistry::registerScheme(const std::string& scheme, Factory factory)
{
    // Registering a scheme again replaces its factory.
    factories()[scheme] = std::move(factory);
}

void AccessoryBackendRegistry::registerPlatformSchemes()
{
    registerScheme("serial", &SerialAccessoryBackend::create);
    registerScheme("tcp", &TcpAccessoryBackend::create);
    registerScheme("replay", &ReplayAccessoryBackend::create);
}

std::unique_ptr<AccessoryBackend> AccessoryBackendRegistry::create(const std::string& uri, std::string* error)
{
    const std::string scheme = schemeOf(uri);
    // For "tcp:host:99" this leaves ":host:99", and one ':' is dropped; "sim@8" keeps its '@'.
    std::string argument = uri.substr(scheme.size());
    if (!argument.empty() && argument.front() == ':')
        argument.erase(0, 1);
    const auto found = factories().find(scheme);
    std::string cause;
    if (found == factories().end()) {
        const std::string known = knownSchemes();
        cause = "unknown accessory scheme \"" + scheme + "\" (known: " + (known.empty() ? "none" : known) + ")";
    } else if (std::unique_ptr<AccessoryBackend> backend = found->second(argument, &cause)) {
        return backend;
    } else if (cause.empty()) {
        // The factory refused without giving a reason.
        cause = "cannot use accessory " + uri;
    }
    if (error)
        *error = cause;
    return nullptr;
}

} // namespace norvalis
