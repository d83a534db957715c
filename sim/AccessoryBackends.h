#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace norvalis {

// The accessories a program was asked for with --accessory URI: every scheme, the simulated
// tester's included, is known here.
class AccessoryBackends {
public:
    // Makes every scheme known to AccessoryBackendRegistry; programs call it once at start-up.
    static void registerSchemes();
    // One backend per URI, in order; empty, with `error` naming the URI and the cause, when one
    // of them cannot be made.
    static std::vector<std::unique_ptr<AccessoryBackend>> fromUris(const std::vector<std::string>& uris,
                                                                   std::string* error = nullptr);
};

} // namespace norvalis
