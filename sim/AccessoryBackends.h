#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace norvalis {

// The accessories a program was asked for with --accessory URI. The schemes every program knows
// (serial, tcp, replay and the simulated tester's sim) are registered here; bluez, which needs
// Qt DBus, is registered by the programs that link it (BluezAccessoryBackend::registerScheme):
// the window and norvalis-cli-documents, to which norvalis-cli hands a bluez link over.
class AccessoryBackends {
public:
    // Makes those schemes known to AccessoryBackendRegistry; programs call it once at start-up.
    static void registerSchemes();
    // One backend per URI, in order; empty, with `error` naming the URI and the cause, when one
    // of them cannot be made.
    static std::vector<std::unique_ptr<AccessoryBackend>> fromUris(const std::vector<std::string>& uris,
                                                                   std::string* error = nullptr);
};

} // namespace norvalis
