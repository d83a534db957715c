#include "shell/AppDelegate.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/Window.h"
#include "shell/DesktopWindow.h"
#include "shell/SidebarViewController.h"
#include "storage/ServiceDao.h"
#include "team/TeamPusher.h"

#include <QFontMetricsF>

#include <future>

namespace norvalis {

namespace {

// The screens' first font costs fontconfig's set-up and first match, some milliseconds: it is
// looked up on a thread of its own while the database is opened and the live screen built (the
// font database is shared and locked; the substitutions are installed here first).
std::future<void> findFirstFont()
{
    const QFont font = ui::Fonts::named(QStringLiteral("Arial"), 16);
    return std::async(std::launch::async, [font] { (void)QFontMetricsF(font).height(); });
}

// The artwork of the first window (the menu behind it and the live screen), in the order it is
// drawn: drawn on a thread of its own while the database is opened and the screens are built. A
// name missing here is drawn when first needed, as every other image is.
QStringList firstArtwork()
{
    return {QStringLiteral("izan_contrast_tab.png"), QStringLiteral("izan_all_line.png"),
            QStringLiteral("izan_all_bg.png"), QStringLiteral("izan_cell_jian.png"),
            QStringLiteral("izan_home_button_information.png"), QStringLiteral("izan_home_button_history.png"),
            QStringLiteral("izan_home_bg.png"), QStringLiteral("izan_home_blue_bg.9.png"),
            QStringLiteral("izan_scenario_details_button.png"), QStringLiteral("flash.png"),
            QStringLiteral("izan_home_tab_down_bg.9.png"), QStringLiteral("izan_home_button_record.png"),
            QStringLiteral("background.png"), QStringLiteral("izan_home_lightning_l1.png"),
            QStringLiteral("izan_home_lightning_r1.png")};
}

} // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::application()
{
    ui::Images::prepare(firstArtwork());
    std::future<void> font = findFirstFont();
    DesktopWindow::prepare();
    createTablesOnFirstLaunch();
    const std::string problem = databaseProblem();
    ui::Window& window = ui::Window::instance();
    viewController_ = new SidebarViewController();
    // Loading the container builds the live screen inside it, while the icon is drawn.
    window.setRootScreen(viewController_);
    // A desktop window has no status bar to hide: the window shows only the application. It
    // has an icon and quits on Ctrl+Q instead.
    DesktopWindow::apply(window);
    font.get();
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
