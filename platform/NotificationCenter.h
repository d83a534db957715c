#pragma once

#include <any>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvalis {

// One posted notification: a name, an object that is at most a short text or the poster,
// and user info by key (the accessory under "EAAccessoryKey").
struct Notification {
    std::string name;
    std::string text;                               // short text object ("0", "1"), or empty
    const void* sender = nullptr;                   // posting object, or none
    std::unordered_map<std::string, std::any> userInfo;
};

// The application's notification centre: delivery is synchronous on the posting thread, a post
// inside a handler runs its handlers at once, and observers stay registered for the run.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Registers a handler for every later post of the name (no sender filter). The observer
    // pointer only identifies the registration for removeObserver.
    void addObserver(const void* observer, const std::string& name, Handler handler);
    // Drops every registration of the observer (used by objects that do not live for the run).
    void removeObserver(const void* observer);

    void postNotificationName(const std::string& name, const std::string& text = {},
                              const void* sender = nullptr);
    void post(const Notification& notification);

private:
    struct Registration {
        const void* observer;
        std::string name;
        Handler handler;
    };
    std::vector<Registration> registrations_;
};

} // namespace norvalis
