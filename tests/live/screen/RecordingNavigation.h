#pragma once

#include "live/LiveNavigation.h"
#include "platform/NotificationCenter.h"

#include <string>
#include <vector>

namespace norvalis::test {

// A navigation that writes down what the live screen asks of it, in order, together with the
// "NSRecordData" posts, and installs itself for its lifetime. `containerShared` is what the
// shared container's answer to a side-bar request is.
class RecordingNavigation : public LiveNavigation {
public:
    explicit RecordingNavigation(bool containerShared) : containerShared_(containerShared)
    {
        NotificationCenter::defaultCenter().addObserver(
            this, "NSRecordData", [this](const Notification&) { events.push_back("NSRecordData"); });
        LiveNavigation::install(this);
    }
    ~RecordingNavigation() override
    {
        LiveNavigation::install(nullptr);
        NotificationCenter::defaultCenter().removeObserver(this);
    }

    bool showSideBarControllerWithDirection(int direction) override
    {
        events.push_back("side bar " + std::to_string(direction));
        return containerShared_;
    }
    void presentSaveForm(ui::Screen& over) override
    {
        events.push_back("save form");
        presentedOver.push_back(&over);
    }
    void presentConnectionHelp(ui::Screen& over) override
    {
        events.push_back("connection help");
        presentedOver.push_back(&over);
    }

    std::vector<std::string> events;
    std::vector<const ui::Screen*> presentedOver;

private:
    bool containerShared_;
};

} // namespace norvalis::test
