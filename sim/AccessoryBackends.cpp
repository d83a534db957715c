/*
 * Registers the URI schemes and turns a list of URIs into backends, all or none. registerSchemes()
 * has to run first, because fromUris() makes each backend through the registry.
 */
#include "sim/AccessoryBackends.h"

#include "platform/accessory/AccessoryBackendRegistry.h"
#include "sim/SimAccessoryBackend.h"

namespace norvalis {

void AccessoryBackends::registerSchemes()
{
    AccessoryBackendRegistry::registerPlatformSchemes();
    SimAccessoryBackend::registerScheme();
}

std::vector<std::unique_ptr<AccessoryBackend>> AccessoryBackends::fromUris(const std::vector<std::string>& uris,
                                                                           std::string* error)
{
    std::vector<std::unique_ptr<AccessoryBackend>> backends;
    for (const std::string& uri : uris) {
        std::string cause;
        std::unique_ptr<AccessoryBackend> backend = AccessoryBackendRegistry::create(uri, &cause);
        if (!backend) {
            if (error)
                *error = "--accessory " + uri + ": " + cause;
            // Backends already made for earlier URIs are destroyed with the local vector here.
            return {};
        }
        backends.push_back(std::move(backend));
    }
    return backends;
}

} // namespace norvalis
