#pragma once

#include <string>

namespace norvalis {

// Puts the tester of an accessory URI in place of the ones the window uses now: the old ones
// disconnect (announced, so the live screen follows), the new one connects when it can, and the
// setting `accessory` keeps the choice for the next start.
class TesterSwitch {
public:
    // False, with `error` saying why, when the URI makes no accessory; nothing changes then.
    // True, with `error` saying so, when the choice is used but cannot be stored.
    static bool use(const std::string& uri, std::string* error = nullptr);
    struct InUse {
        std::string uri; // empty: none chosen
        bool connected = false;
    };
    // The tester in use: the connected accessory's URI, else the one chosen in `accessory`.
    static InUse inUse();
    // Whether two URIs reach the same tester: simulators by their scenario ("sim" is the tour,
    // "sim:loop@8" the loop), the others by their text.
    static bool same(const std::string& a, const std::string& b);
    // "Connected: NAME" for the accessory connected now, else "Not connected: URI" of the
    // setting (or "No tester chosen").
    static std::string state();
};

} // namespace norvalis
