#pragma once

#include "shell/ShellNavigation.h"

#include <memory>

namespace norvalis {

class ServiceDao;
class SidebarViewController;

// Start-up of the application: the database tables on the first launch, then the one window
// with the side-bar container as its root.
class AppDelegate {
public:
    // User-defaults key of "the first launch is done".
    static constexpr const char* kFirstLaunchKey = "firstiZan";

    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // didFinishLaunching: always true; failures reach the log only.
    bool application();

    // The object that created the tables; none on later launches.
    ServiceDao* dataDB() const { return dataDB_.get(); }
    // The root container. The window owns it.
    SidebarViewController* viewController() const { return viewController_; }

private:
    void createTablesOnFirstLaunch();

    std::unique_ptr<ServiceDao> dataDB_;
    SidebarViewController* viewController_ = nullptr;
    // What the live screen opens, installed before the container builds the live screen.
    ShellNavigation navigation_;
};

} // namespace norvalis
