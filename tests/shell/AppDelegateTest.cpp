/*
 * Starts the application through the fixture's launch() and checks what the start leaves behind:
 * the database tables, the stored first-launch flag, the container as root of the window, and the
 * closed side bars. Further tests cover a database that cannot be opened, the parsing of command
 * line options, and the use of the window from the keyboard. Settings, files and globals that
 * should influence a start are prepared before launch(). The window, the notification centre and
 * the current alert are reached through static accessors, not handed from test to test.
 */
#include "history/RightSideBarViewController.h"
#include "live/LiveNavigation.h"
#include "live/MainViewController.h"
#include "live/SideBarDirection.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "shell/AboutViewController.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchOptions.h"
#include "shell/HelpViewController.h"
#include "shell/LeftSideBarViewController.h"
#include "shell/SafetyTipsViewController.h"
#include "shell/SidebarViewController.h"
#include "tests/shell/ShellTest.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

#include <sqlite3.h>

namespace norvalis::test {
namespace {

// Table names read with SQLite itself, not through the application's data access.
std::vector<std::string> tablesOf(const std::filesystem::path& file)
{
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    // Read-only, so looking at a missing file does not create it. A failed open leaves the list
    // empty, and the caller's comparison then fails.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // SQLite keeps tables of its own, such as sqlite_sequence, under this prefix; they are
        // left out, and the ordering makes the result comparable with a fixed list.
        sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                     [](void* out, int, char** values, char**) {
                         // A lambda without captures converts to the C callback type, so the
                         // vector travels through the void pointer. values[0] is the single
                         // selected column; returning non-zero would stop the query.
                         static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
                         return 0;
                     },
                     &names, nullptr);
    }
    // SQLite usually hands out a handle even when opening fails, so the close stands outside the
    // if; closing null does nothing.
    sqlite3_close(db);
    return names;
}

using Launch = ShellTest;

TEST_F(Launch, firstLaunchCreatesTheTablesAndMakesTheContainerTheRoot)
{
    ASSERT_FALSE(std::filesystem::exists(documents.database()));
    SidebarViewController& container = launch();
    EXPECT_NE(delegate->dataDB(), nullptr);
    EXPECT_EQ(tablesOf(documents.database()), (std::vector<std::string>{"captureframe", "captureverdict", "measurefrom", "recordfrom", "recordglobalid"}));
    // A second object is built on the settings file, so the flag has to be stored there and not
    // just held by the shared object.
    EXPECT_TRUE(UserDefaults(defaultsFile()).boolForKey(AppDelegate::kFirstLaunchKey)) << "stored through";
    ui::Window& window = ui::Window::instance();
    EXPECT_EQ(window.rootScreen(), &container);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(SidebarViewController::share(), &container);
}

TEST_F(Launch, laterLaunchesLeaveTheDatabaseAlone)
{
    // Set before launch(), which takes the start for a later one when the flag is true; dataDB()
    // then stays null, unlike in the test above.
    UserDefaults::standardUserDefaults().setBool(true, AppDelegate::kFirstLaunchKey);
    launch();
    EXPECT_EQ(delegate->dataDB(), nullptr);
    EXPECT_EQ(ui::Alert::current(), nullptr) << "the database was checked through a connection of its own";
}

// The live screen sits in the content area inside a navigation controller with a hidden bar;
// the first slide (closed) happened before the window was shown.
TEST_F(Launch, theLiveScreenIsTheContentAndTheSideBarsStartClosed)
{
    // Gets one entry for each post. Comparing it with a single false checks both that the
    // notification came once and that the window was still hidden.
    std::vector<bool> shownAtPost;
    // Only its address matters: it identifies the observer when it is removed.
    int marker = 0;
    NotificationCenter::defaultCenter().addObserver(&marker, "NSHomeBackBg", [&](const Notification&) {
        shownAtPost.push_back(ui::Window::instance().isVisible());
    });
    // A value other than the expected 0, so that the check below shows the start has reset the
    // global.
    sideBarDirection = 2;
    SidebarViewController& container = launch();
    // The callback holds references to locals of this test, so it must go before they do.
    NotificationCenter::defaultCenter().removeObserver(&marker);

    EXPECT_EQ(shownAtPost, std::vector<bool>{false});
    EXPECT_EQ(sideBarDirection, 0);
    auto* navigation = qobject_cast<ui::NavigationController*>(container.currentMainController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_EQ(navigation->screens().size(), 1u);
    auto* live = qobject_cast<MainViewController*>(navigation->screens().front());
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(container.contentView()->isAncestorOf(live));
    EXPECT_TRUE(live->isVisible());
    EXPECT_FALSE(container.sideBarShowing());
    EXPECT_EQ(container.currentTranslate(), 0.0);
    EXPECT_EQ(container.tapGestureRecognizer(), nullptr);
    EXPECT_NE(container.panGestureRecognizer(), nullptr);
    EXPECT_TRUE(container.navBackView()->isAncestorOf(container.leftSideBarViewController()));
    EXPECT_EQ(container.leftSideBarViewController()->dataList(), (QStringList{"Help", "About", "Settings"}));
    EXPECT_NE(LiveNavigation::installed(), nullptr);
    // The record list waits behind the content, built when it first opens.
    RightSideBarViewController* list = container.rightSideBarViewController();
    EXPECT_TRUE(container.navBackView()->isAncestorOf(list));
    EXPECT_FALSE(list->isViewLoaded());
    container.showSideBarControllerWithDirection(2);
    EXPECT_TRUE(list->isViewLoaded());
    EXPECT_TRUE(list->isVisible());
}

TEST_F(Launch, aDatabaseThatCannotBeOpenedIsShownOnceAndTheApplicationRuns)
{
    // A folder where the file should be: SQLite can neither open nor create it.
    std::filesystem::create_directories(documents.database());
    SidebarViewController& container = launch();
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    const std::string message = alert->message().toStdString();
    EXPECT_NE(message.find(documents.database().string()), std::string::npos) << message;
    EXPECT_NE(message.find("unable to open"), std::string::npos) << message;
    EXPECT_EQ(ui::Window::instance().rootScreen(), &container);
    EXPECT_TRUE(ui::Window::instance().isVisible());
    // Once the first alert is dismissed, a further report would show up as the current alert.
    alert->tapButton();
    settle();
    EXPECT_EQ(ui::Alert::current(), nullptr) << "told once";
}

TEST_F(Launch, aUsableDatabaseShowsNoAlert)
{
    launch();
    EXPECT_EQ(ui::Alert::current(), nullptr);
}

TEST(LaunchOptions, parsesTheCommandLine)
{
    std::string error;
    // A repeated --accessory adds to the list in the order given, while 375x667 is split into
    // width and height.
    const auto options = LaunchOptions::parse(
        {"--accessory", "sim", "--screen", "375x667", "--accessory", "tcp:127.0.0.1:9", "--documents", "/tmp/d"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->accessories, (std::vector<std::string>{"sim", "tcp:127.0.0.1:9"}));
    EXPECT_EQ(options->screen, QSizeF(375, 667));
    EXPECT_EQ(options->documents, "/tmp/d");
    EXPECT_FALSE(options->help);

    // An option without its value, an unknown option and a bare word. The first element spells out
    // its type so that the braces after it can convert to the same one.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--accessory"}, {"--bogus"}, {"sim"}}) {
        // Emptied on each pass, or a message left from the previous one would satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(LaunchOptions::parse(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace norvalis::test

namespace norvalis::test {
namespace {

using Desktop = ShellTest;

TEST_F(Desktop, theWindowHasATitleAndAnIconAndCtrlQQuits)
{
    launch();
    ui::Window& window = ui::Window::instance();
    EXPECT_EQ(window.windowTitle(), "Norvalis");
    EXPECT_FALSE(window.windowIcon().isNull());
    // Of a fixed size, so it offers no maximise button; it can be closed and minimised.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowHandle()->flags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint) && flags.testFlag(Qt::WindowMinimizeButtonHint));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool timedOut = false;
    // Queued because exec() blocks: the key must arrive while the loop is running, as a quit
    // requested before exec() would be lost.
    QTimer::singleShot(0, &window, [&] { QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(5000, &window, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    // Quitting returns 0, while the five second timer leaves with 1, so a shortcut that does
    // nothing fails instead of hanging the run.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut) << "Ctrl+Q did not end the event loop";
}

// Tab reaches only the controls of the front screen; Enter taps the focused button.
TEST_F(Desktop, tabStaysOnTheFrontScreenAndEnterTapsTheFocusedButton)
{
    SidebarViewController& container = launch();
    NotificationCenter::defaultCenter().postNotificationName("NSHelp");
    settle();
    auto* help = qobject_cast<HelpViewController*>(top());
    ASSERT_NE(help, nullptr);
    ui::Window& window = ui::Window::instance();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::set<QWidget*> reached;
    // Twelve presses are three rounds of the four controls expected below, so the focus must also
    // wrap round within the screen.
    for (int press = 0; press < 12; ++press) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(help->isAncestorOf(focused)) << focused->metaObject()->className() << " behind the front screen";
        reached.insert(focused);
    }
    // Equal sets work both ways: each of the four was reached, and nothing else was.
    EXPECT_EQ(reached, (std::set<QWidget*>{help->backButton(), help->entry(0), help->entry(1), help->entry(2)}));

    while (QApplication::focusWidget() != help->entry(1))
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_NE(qobject_cast<SafetyTipsViewController*>(top()), nullptr);
    // The tips were opened on top of help, so help is still the screen the container presents.
    EXPECT_EQ(container.presentedScreen(), help);
}

} // namespace
} // namespace norvalis::test

namespace norvalis::test {
namespace {

// The menu works from the keyboard too: Tab to it, Down to "About", Enter.
TEST_F(Desktop, theMenuRowsAreChosenWithTheArrowKeysAndEnter)
{
    SidebarViewController& container = launch();
    container.showSideBarControllerWithDirection(1);
    settle();
    ui::Window& window = ui::Window::instance();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::Table* menu = container.leftSideBarViewController()->mainTableView();
    // The bound makes a menu that Tab never reaches fail at the assertion rather than loop for
    // ever.
    for (int press = 0; press < 40 && QApplication::focusWidget() != menu; ++press)
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), menu) << "Tab never reached the menu";
    // Tab stays in the open menu: the live screen's strip beside it is covered.
    for (int press = 0; press < 12; ++press) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        EXPECT_FALSE(container.contentView()->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->metaObject()->className();
    }
    while (QApplication::focusWidget() != menu)
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    // Tab puts the focus on the first row; the last row stops Down.
    EXPECT_EQ(menu->focusedRow(), 0);
    EXPECT_TRUE(menu->focusFrame()->isVisible());
    EXPECT_EQ(menu->focusFrame()->geometry(), menu->visibleRow(0)->geometry());
    // With three rows the focus goes 1, 2, 2, 2, 1, 0. A list that wrapped at both ends would
    // finish on row 2, as would one that counted on past the last row.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up})
        QTest::keyClick(window.windowHandle(), key);
    EXPECT_EQ(menu->focusedRow(), 0);
    // Row 1 is "About" in the list of Help, About and Settings, so Enter must open that screen.
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(menu->focusedRow(), 1);
    EXPECT_EQ(menu->focusFrame()->geometry(), menu->visibleRow(1)->geometry());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_NE(qobject_cast<AboutViewController*>(top()), nullptr);
}

} // namespace
} // namespace norvalis::test
