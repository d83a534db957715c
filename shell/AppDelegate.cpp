#include "shell/AppDelegate.h"

#include "link/BluetoothConnect.h"
#include "live/MainViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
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
    auto dao = std::make_unique<ServiceDao>();
    const std::string problem = databaseProblem(*dao);
    viewController_ = new MainViewController(std::move(dao), std::make_unique<BluetoothConnect>());
    window.setRootScreen(viewController_);
    window.makeKeyAndVisible();
    // Told now rather than at the first capture; the screens still work without it.
    if (!problem.empty())
        ui::Alert::show(QStringLiteral("Tips"), QString::fromStdString(problem), ui::Alert::Callback());
    return true;
}

std::string AppDelegate::databaseProblem(const ServiceDao& dao)
{
    if (dao.isOpen() && dao.lastError().empty())
        return {};
    const std::string reason = dao.lastError().empty() ? "unknown error" : dao.lastError();
    return "The database " + dao.file().string() + " cannot be opened or created: " + reason;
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
