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
    registrations_.push_back({observer, name, std::make_shared<Entry>(Entry{std::move(handler)})});
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::erase_if(registrations_, [observer](Registration& r) {
        if (r.observer != observer)
            return false;
        r.entry->active = false; // a post already under way must not call it any more
        return true;
    });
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
    // Handlers may register or remove observers while they run, so collect first; one removed
    // meanwhile is skipped (its owner may be gone).
    std::vector<std::shared_ptr<Entry>> entries;
    for (const Registration& r : registrations_)
        if (r.name == notification.name)
            entries.push_back(r.entry);
    for (const auto& entry : entries)
        if (entry->active)
            entry->handler(notification);
}

} // namespace norvalis
