#pragma once

#include <memory>
#include <string>

namespace norvalis {

class MainViewController;
class ServiceDao;

// Start-up of the application: the database tables on the first launch, then the one window
// with its root screen.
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
    // The root screen (the live screen until the side-bar container replaces it). The window owns it.
    MainViewController* viewController() const { return viewController_; }

private:
    void createTablesOnFirstLaunch();

    std::unique_ptr<ServiceDao> dataDB_;
    MainViewController* viewController_ = nullptr;
};

} // namespace norvalis
