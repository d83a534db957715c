#include "platform/NotificationCenter.h"

#include <algorithm>

namespace norvalis {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler)
{
    registrations_.push_back({observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::erase_if(registrations_, [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::postNotificationName(const std::string& name, const std::string& text,
                                              const void* sender)
{
    Notification notification;
    notification.name = name;
    notification.text = text;
    notification.sender = sender;
    post(notification);
}

void NotificationCenter::post(const Notification& notification)
{
    // Handlers may register or remove observers while they run, so collect first.
    std::vector<Handler> handlers;
    for (const Registration& r : registrations_)
        if (r.name == notification.name)
            handlers.push_back(r.handler);
    for (const Handler& handler : handlers)
        handler(notification);
}

} // namespace norvalis
