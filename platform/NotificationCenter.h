#pragma once

#include "platform/Notification.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvalis {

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
    struct Entry {
        Handler handler;
        bool active = true; // cleared when removed, so a post under way skips it
    };
    struct Registration {
        const void* observer;
        std::string name;
        std::shared_ptr<Entry> entry;
    };
    std::vector<Registration> registrations_;
};

} // namespace norvalis
