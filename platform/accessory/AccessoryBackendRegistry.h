#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace norvalis {

// Backends by URI scheme. The platform registers serial, tcp and replay; the simulated tester
// registers "sim" from its own layer (AccessoryBackendRegistry::registerScheme at start-up).
class AccessoryBackendRegistry {
public:
    // argument: the URI after "scheme:" (may be empty, as in "sim").
    using Factory = std::function<std::unique_ptr<AccessoryBackend>(const std::string& argument,
                                                                    std::string& error)>;

    static void registerScheme(const std::string& scheme, Factory factory);
    // nullptr, with error set, for an unknown scheme or a bad argument.
    static std::unique_ptr<AccessoryBackend> create(const std::string& uri, std::string& error);
};

} // namespace norvalis
