/*
 * Starts the application's AppDelegate on a temporary documents folder and checks what the launch
 * leaves behind: database tables, the first-launch flag, the root screen and any alert. The
 * fixture gives each test its own defaults file and resets the process-wide objects, since a
 * launch changes state that outlives the delegate. The last test needs no launch and checks how
 * command-line words become options.
 */
#include "live/MainViewController.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchOptions.h"
#include "storage/ServiceDao.h"
#include "link/EADSessionController.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/storage/TempDocuments.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace norvalis::test {
namespace {

// Table names read with SQLite itself, not through the application's data access.
std::vector<std::string> tablesOf(const std::filesystem::path& file)
{
    // Stays empty when the file cannot be opened, so a missing database fails the caller's
    // comparison. The read-only flag keeps SQLite from creating the file it is asked about.
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The name filter drops SQLite's own tables, such as sqlite_sequence, and the sort makes
        // the result independent of the order of creation.
        sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                     [](void* out, int, char** values, char**) {
                         static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
                         // Any other value would make SQLite stop after this row.
                         return 0;
                     },
                     &names, nullptr);
    }
    // Needed after a failed open too, because SQLite usually hands back a handle even then;
    // closing null does nothing.
    sqlite3_close(db);
    return names;
}

class Launch : public ui::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The flag must be absent at the start of each test, so the defaults live in this test's
        // own folder.
        UserDefaults::resetStandardUserDefaults(defaultsFile());
        EAAccessoryManager::sharedAccessoryManager().reset();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        EADSessionController::sharedController().reset();
        EAAccessoryManager::sharedAccessoryManager().reset();
    }
    std::filesystem::path defaultsFile() const { return documents.folder() / "defaults.conf"; }

    TempDocuments documents;
};

TEST_F(Launch, firstLaunchCreatesTheTablesAndShowsTheLiveScreen)
{
    ASSERT_FALSE(std::filesystem::exists(documents.database()));
    AppDelegate delegate;
    EXPECT_TRUE(delegate.application());
    EXPECT_NE(delegate.dataDB(), nullptr);
    EXPECT_EQ(tablesOf(documents.database()), (std::vector<std::string>{"measurefrom", "recordfrom"}));
    // A new UserDefaults object reads the file again, so the flag must have reached the disk and
    // not just memory.
    EXPECT_TRUE(UserDefaults(defaultsFile()).boolForKey(AppDelegate::kFirstLaunchKey)) << "stored through";
    ASSERT_NE(delegate.viewController(), nullptr);
    EXPECT_EQ(ui::Window::instance().rootScreen(), delegate.viewController());
    EXPECT_TRUE(ui::Window::instance().isVisible());
    EXPECT_TRUE(delegate.viewController()->isViewLoaded());
}

TEST_F(Launch, laterLaunchesLeaveTheDatabaseAlone)
{
    // Must come before application(), which decides by this flag whether to open the database.
    UserDefaults::standardUserDefaults().setBool(true, AppDelegate::kFirstLaunchKey);
    AppDelegate delegate;
    EXPECT_TRUE(delegate.application());
    EXPECT_EQ(delegate.dataDB(), nullptr);
}

TEST_F(Launch, aDatabaseThatCannotBeOpenedIsShownOnceAndTheApplicationRuns)
{
    // A folder where the file should be: SQLite can neither open nor create it.
    std::filesystem::create_directories(documents.database());
    AppDelegate delegate;
    EXPECT_TRUE(delegate.application());
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    const std::string message = alert->message().toStdString();
    EXPECT_NE(message.find(documents.database().string()), std::string::npos) << message;
    EXPECT_NE(message.find("unable to open"), std::string::npos) << message;
    ASSERT_NE(delegate.viewController(), nullptr);
    EXPECT_TRUE(delegate.viewController()->isViewLoaded());
    EXPECT_TRUE(ui::Window::instance().isVisible());
    alert->tapButton();
    EXPECT_TRUE(waitUntil([] { return ui::Alert::current() == nullptr; }));
    // Lets a second alert that is still queued appear before the last check.
    processPending();
    EXPECT_EQ(ui::Alert::current(), nullptr) << "told once";
}

TEST_F(Launch, aUsableDatabaseShowsNoAlert)
{
    AppDelegate delegate;
    delegate.application();
    EXPECT_EQ(ui::Alert::current(), nullptr);
}

TEST(LaunchOptions, parsesTheCommandLine)
{
    std::string error;
    const auto options = LaunchOptions::parse(
        {"--accessory", "sim", "--screen", "375x667", "--accessory", "tcp:127.0.0.1:9", "--documents", "/tmp/d"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->accessories, (std::vector<std::string>{"sim", "tcp:127.0.0.1:9"}));
    EXPECT_EQ(options->screen, QSizeF(375, 667));
    EXPECT_EQ(options->documents, "/tmp/d");
    EXPECT_FALSE(options->help);

    // In turn an option without its value, an unknown option and a word that is no option.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--accessory"}, {"--bogus"}, {"sim"}}) {
        // Keeps the message of one bad line from passing the check for the next.
        error.clear();
        EXPECT_FALSE(LaunchOptions::parse(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace norvalis::test
