#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace norvalis {

// Backends by URI scheme. Nothing is known until a program registers its schemes at start-up:
// registerPlatformSchemes for serial, tcp and replay, and each higher layer its own (the
// simulated tester's "sim").
class AccessoryBackendRegistry {
public:
    // argument: the URI after its scheme, less a ':' that follows the scheme ("" for "sim",
    // "@8,seed=2" for "sim@8,seed=2", "/dev/ttyS0@9600" for "serial:/dev/ttyS0@9600").
    using Factory = std::function<std::unique_ptr<AccessoryBackend>(const std::string& argument,
                                                                    std::string* error)>;

    static void registerScheme(const std::string& scheme, Factory factory);
    // serial:PATH[@BAUD], tcp:HOST:PORT and replay:FILE[@RATE].
    static void registerPlatformSchemes();
    // nullptr, with `error` saying why, for an unknown scheme or a bad argument.
    static std::unique_ptr<AccessoryBackend> create(const std::string& uri, std::string* error = nullptr);
};

} // namespace norvalis
