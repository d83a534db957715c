#pragma once

#include <any>
#include <string>
#include <unordered_map>

namespace norvalis {

// One posted notification: a name, an object that is at most a short text or the poster,
// and user info by key (the accessory under "EAAccessoryKey").
struct Notification {
    std::string name;
    std::string text;                               // short text object ("0", "1"), or empty
    const void* sender = nullptr;                   // posting object, or none
    std::unordered_map<std::string, std::any> userInfo;
};

} // namespace norvalis
