#include "platform/accessory/AccessoryBackendRegistry.h"

#include "platform/accessory/ReplayAccessoryBackend.h"
#include "platform/accessory/SerialAccessoryBackend.h"
#include "platform/accessory/TcpAccessoryBackend.h"

#include <map>

namespace norvalis {

namespace {
std::map<std::string, AccessoryBackendRegistry::Factory>& factories()
{
    static std::map<std::string, AccessoryBackendRegistry::Factory> registered{
        {"serial", &SerialAccessoryBackend::create},
        {"tcp", &TcpAccessoryBackend::create},
        {"replay", &ReplayAccessoryBackend::create},
    };
    return registered;
}

std::string knownSchemes()
{
    std::string names;
    for (const auto& [scheme, factory] : factories())
        names += (names.empty() ? "" : ", ") + scheme;
    return names;
}
} // namespace

void AccessoryBackendRegistry::registerScheme(const std::string& scheme, Factory factory)
{
    factories()[scheme] = std::move(factory);
}

std::unique_ptr<AccessoryBackend> AccessoryBackendRegistry::create(const std::string& uri, std::string& error)
{
    const std::size_t colon = uri.find(':');
    const std::string scheme = uri.substr(0, colon);
    const std::string argument = colon == std::string::npos ? std::string() : uri.substr(colon + 1);
    const auto found = factories().find(scheme);
    if (found == factories().end()) {
        error = "unknown accessory scheme \"" + scheme + "\" (known: " + knownSchemes() + ")";
        return nullptr;
    }
    std::unique_ptr<AccessoryBackend> backend = found->second(argument, error);
    if (!backend && error.empty())
        error = "cannot use accessory " + uri;
    return backend;
}

} // namespace norvalis
