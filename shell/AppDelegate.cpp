#include "shell/AppDelegate.h"

#include "link/BluetoothConnect.h"
#include "live/MainViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "storage/ServiceDao.h"

namespace norvalis {

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::application()
{
    createTablesOnFirstLaunch();
    // A desktop window has no status bar to hide.
    ui::Window& window = ui::Window::instance();
    // The live screen's own database connection and link handler, kept by the screen.
    viewController_ = new MainViewController(std::make_unique<ServiceDao>(), std::make_unique<BluetoothConnect>());
    window.setRootScreen(viewController_);
    window.makeKeyAndVisible();
    return true;
}

void AppDelegate::createTablesOnFirstLaunch()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kFirstLaunchKey))
        return;
    // Stored before the tables are made: a failed creation is not retried on the next launch.
    defaults.setBool(true, kFirstLaunchKey);
    defaults.synchronize();
    dataDB_ = std::make_unique<ServiceDao>();
    dataDB_->createTable();
}

} // namespace norvalis
