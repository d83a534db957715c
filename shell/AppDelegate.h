#pragma once

#include "shell/ShellNavigation.h"

#include <memory>
#include <string>

namespace norvalis {

class ServiceDao;
class SidebarViewController;
class TeamPusher;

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

    // didFinishLaunching: always true. A database that cannot be opened or created is shown
    // once in "Tips" (path and reason); other failures reach the log only.
    bool application();
    // What keeps `dao` from the database, as the user is told it; empty when it is usable.
    static std::string databaseProblem(const ServiceDao& dao);

    // The object that created the tables; none on later launches.
    ServiceDao* dataDB() const { return dataDB_.get(); }
    // The root container. The window owns it.
    SidebarViewController* viewController() const { return viewController_; }
    // The pushes to the team database, started with the window (idle without the setting).
    TeamPusher* teamPusher() const { return teamPusher_.get(); }

private:
    void createTablesOnFirstLaunch();
    // The same for the database of the documents folder, through the first launch's object
    // when there is one.
    std::string databaseProblem() const;

    std::unique_ptr<ServiceDao> dataDB_;
    std::unique_ptr<TeamPusher> teamPusher_;
    SidebarViewController* viewController_ = nullptr;
    // What the live screen opens, installed before the container builds the live screen.
    ShellNavigation navigation_;
};

} // namespace norvalis
