#include "shell/AppDelegate.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/DesktopWindow.h"
#include "shell/SidebarViewController.h"
#include "storage/ServiceDao.h"
#include "team/TeamPusher.h"

namespace norvalis {

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::application()
{
    createTablesOnFirstLaunch();
    const std::string problem = databaseProblem();
    // A desktop window has no status bar to hide: the window shows only the application. It
    // has an icon and quits on Ctrl+Q instead.
    ui::Window& window = ui::Window::instance();
    DesktopWindow::apply(window);
    viewController_ = new SidebarViewController();
    // Loading the container builds the side bars and the live screen inside it.
    window.setRootScreen(viewController_);
    window.makeKeyAndVisible();
    teamPusher_ = std::make_unique<TeamPusher>();
    viewController_->setTeamPusher(teamPusher_.get());
    teamPusher_->start();
    // Told now rather than at the first capture; the screens still work without it.
    if (!problem.empty())
        ui::Alert::show(QStringLiteral("Tips"), QString::fromStdString(problem), ui::Alert::Callback());
    return true;
}

std::string AppDelegate::databaseProblem() const
{
    if (dataDB_)
        return databaseProblem(*dataDB_);
    const ServiceDao check;
    return databaseProblem(check);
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
