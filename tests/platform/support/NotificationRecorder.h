/*
 * Registers itself as an observer under its own address, appends a copy of each notification it is
 * handed, and unregisters by the same address when destroyed.
 */
#pragma once

#include "platform/NotificationCenter.h"

#include <string>
#include <vector>

namespace norvalis::test {

// Keeps every notification of one name posted on the default centre while it lives.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const std::string& name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name,
                                                        [this](const Notification& n) { received.push_back(n); });
    }
    ~NotificationRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }
    // Not copyable, because the callback captures this object and the registration is tied to its
    // address; a copy would receive nothing of its own.
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const Notification& n : received)
            all.push_back(n.text);
        return all;
    }

    std::vector<Notification> received;
};

} // namespace norvalis::test
