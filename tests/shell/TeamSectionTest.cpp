// The Settings screen's Team database section, in the launched window with its own pusher,
// against a real PostgreSQL server: the waiting count after a save and then the push, a silent
// server while the window goes on, the reasons of refused URIs and failed connections (never a
// password), the keyboard, and a laptop without the setting.
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/LeftSideBarViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/SidebarViewController.h"
#include "team/TeamConnection.h"
#include "team/TeamPusher.h"
#include "team/TeamSchema.h"
#include "team/TeamUri.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/shell/ShellTest.h"
#include "tests/team/PostgresServer.h"
#include "tests/team/TeamSample.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace norvalis::test {
namespace {

constexpr const char* kPassword = "alice-Pw-7rq";

class TeamSettings : public ShellTest {
protected:
    static void SetUpTestSuite()
    {
        std::unique_ptr<PostgresServer> started = PostgresServer::start(why);
        if (!started)
            return;
        std::string problem;
        int from = 0;
        const std::unique_ptr<TeamConnection> admin = TeamConnection::open(TeamUri::parse(started->adminUri()), &problem);
        if (!admin || !TeamSchema::init(*admin, from, &problem)) {
            why = "team init: " + problem;
            return;
        }
        started->addRole("alice", kPassword);
        server = started.release();
    }
    static void TearDownTestSuite() { delete std::exchange(server, nullptr); }

    void SetUp() override
    {
        ShellTest::SetUp();
        if (!server)
            GTEST_SKIP() << why;
        setenv("PGPASSWORD", kPassword, 1);
    }
    void TearDown() override
    {
        unsetenv("PGPASSWORD");
        ShellTest::TearDown();
    }

    // Starts the window with the setting (none: without it) and opens Settings from the menu.
    SettingsViewController& openSettings(const std::optional<std::string>& uri)
    {
        if (uri) {
            UserDefaults::standardUserDefaults().setString(*uri, TeamUri::kSettingKey);
            EXPECT_TRUE(UserDefaults::standardUserDefaults().synchronize());
        }
        SidebarViewController& container = launch();
        LeftSideBarViewController& menu = *container.leftSideBarViewController();
        menu.didSelectRow(*menu.mainTableView(), static_cast<int>(menu.dataList().indexOf(QStringLiteral("Settings"))));
        settle();
        auto* screen = qobject_cast<SettingsViewController*>(top());
        EXPECT_NE(screen, nullptr);
        screen->scrollView()->ensureWidgetVisible(screen->teamPushButton());
        return *screen;
    }
    TeamPusher& pusher() const { return *delegate->teamPusher(); }
    bool pushEnds() const
    {
        return waitUntil([this] { return !pusher().state().pushing; }, std::chrono::seconds(30));
    }
    static SettingsViewController::Field& uriField(SettingsViewController& screen)
    {
        return *screen.field(TeamUri::kSettingKey);
    }
    // Types the text into the URI field and presses Enter.
    static void enter(SettingsViewController& screen, const std::string& text)
    {
        QLineEdit& edit = *uriField(screen).edit;
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromStdString(text));
        if (text.empty())
            QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    // Whether any field, label or log line shows the text.
    bool anywhere(SettingsViewController& screen, const QString& text) const
    {
        for (const QLineEdit* edit : screen.findChildren<QLineEdit*>())
            if (edit->text().contains(text))
                return true;
        for (const QLabel* label : screen.findChildren<QLabel*>())
            if (label->text().contains(text))
                return true;
        for (const std::string& line : logLines)
            if (QString::fromStdString(line).contains(text))
                return true;
        return false;
    }

    static PostgresServer* server;
    static std::string why;
};

PostgresServer* TeamSettings::server = nullptr;
std::string TeamSettings::why;

// A save shows what waits while the push goes, then the push: the count back to nothing and
// the time of the push, as the state changes (the screen follows the window's pusher).
TEST_F(TeamSettings, aSaveShowsTheWaitingCountThenThePush)
{
    SettingsViewController& screen = openSettings(server->tcpUri("alice"));
    ASSERT_TRUE(pushEnds());
    ASSERT_EQ(pusher().state().problem, "");
    EXPECT_EQ(uriField(screen).note->text().toStdString(), "pushes to 127.0.0.1:" + std::to_string(server->port()) + "/team");
    std::vector<QString> shown;
    QObject::connect(&pusher(), &TeamPusher::stateChanged, &screen, [&] { shown.push_back(screen.teamState()->text()); });
    const long long before = server->count("SELECT count(*) FROM norvalis.records");

    const QString from = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    TeamSample::fill(documents.database(), 3, 5, "S");
    NotificationCenter::defaultCenter().postNotificationName(TeamPusher::kSavedNotification);
    ASSERT_TRUE(waitUntil([&] { return !pusher().state().pushing && !shown.empty(); }, std::chrono::seconds(30)));
    const QString to = QTime::currentTime().toString(QStringLiteral("HH:mm"));

    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("3 records waiting · pushing…")), shown.end())
        << shown.front().toStdString();
    const QString last = screen.teamState()->text();
    EXPECT_TRUE(last == QStringLiteral("nothing waiting · last push ") + from ||
                last == QStringLiteral("nothing waiting · last push ") + to)
        << last.toStdString();
    EXPECT_EQ(shown.back(), last);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), before + 3);
    EXPECT_TRUE(screen.teamPushButton()->isEnabled());
    screenshot("settings-team-pushed");
}

// "Push now" to a server that takes the connection and never answers: the window paints and
// takes keys all the while; the reason shows when the connection gives up, with no password.
TEST_F(TeamSettings, pushNowToASilentServerKeepsTheWindowPaintingAndAnswering)
{
    LoopbackPeer silent;
    ASSERT_GT(silent.port(), 0);
    TeamSample::fill(documents.database(), 2, 3, "Q");
    SettingsViewController& screen =
        openSettings("postgresql://alice@127.0.0.1:" + std::to_string(silent.port()) + "/team?connect_timeout=3");
    ASSERT_TRUE(pushEnds()); // the push at start gives up first
    EXPECT_NE(screen.teamState()->text().indexOf(QStringLiteral("Not pushed: cannot connect to 127.0.0.1:")), -1)
        << screen.teamState()->text().toStdString();

    int ticks = 0;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, [&] {
        ++ticks;
        screen.repaint();
    });
    paint.start(20);
    screen.teamPushButton()->click();
    EXPECT_TRUE(pusher().state().pushing);
    EXPECT_TRUE(screen.teamState()->text().startsWith(QStringLiteral("2 records waiting · pushing…")))
        << screen.teamState()->text().toStdString();
    QLineEdit& user = *screen.field("mailUser")->edit;
    user.setFocus();
    waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    for (const char key : std::string("site"))
        ui::test::key(Qt::Key_A + (key - 'a'));
    settle();
    EXPECT_EQ(user.text(), QStringLiteral("site"));
    EXPECT_GE(ticks, 30); // about 50 in the second the push waited
    EXPECT_TRUE(pusher().state().pushing);

    ASSERT_TRUE(pushEnds());
    const QString state = screen.teamState()->text();
    EXPECT_TRUE(state.startsWith(QStringLiteral("2 records waiting\u2028Not pushed: cannot connect to 127.0.0.1:")))
        << state.toStdString();
    EXPECT_EQ(state.count(QStringLiteral("Not pushed")), 1);
    EXPECT_FALSE(anywhere(screen, QString::fromLatin1(kPassword)));
}

// Each URI typed and entered: one refused shows its reason at the field and is not stored, with
// any password cut out of the field; one stored whose server cannot be reached or refuses the
// login shows the one reason in the state line. No password shows anywhere.
TEST_F(TeamSettings, aWrongUriOrAnUnreachableServerShowsOneReasonAndNoPassword)
{
    int closed = 0;
    {
        const LoopbackPeer gone;
        closed = gone.port();
    }
    const std::string port = std::to_string(server->port());
    const std::string good = server->tcpUri("alice");
    struct Case {
        std::string typed;
        std::string field;  // the field's text after Enter (empty: as typed)
        std::string reason; // a part of the field's note ("Refused: ...") or of the state line
        bool stored;
    };
    const Case cases[] = {
        {"postgresql://alice:" + std::string(kPassword) + "@127.0.0.1:" + port + "/team",
         "postgresql://alice@127.0.0.1:" + port + "/team", "Refused: teamDatabase must not hold a password", false},
        {good + "?sslmode=disable&password=" + kPassword, good + "?sslmode=disable",
         "Refused: teamDatabase must not hold a password", false},
        {good + "?pass%77ord=" + kPassword, good, "Refused: teamDatabase must not hold a password", false},
        {"postgresql://alice:" + std::string(kPassword) + "@[::1/team", "postgresql://alice@[::1/team",
         "Refused: teamDatabase is not a PostgreSQL connection URI", false},
        {"host=127.0.0.1 password='" + std::string(kPassword) + "' dbname=team", "host=127.0.0.1 dbname=team",
         "Refused: teamDatabase is not a PostgreSQL connection URI", false},
        {"postgresql://alice@db.example.org/team?sslmode=disable", "",
         "Refused: teamDatabase: sslmode=disable is refused for db.example.org", false},
        {"postgresql://alice@127.0.0.1:" + std::to_string(closed) + "/team", "",
         "Not pushed: cannot connect to 127.0.0.1:", true},
        {good, "", "Not pushed: cannot connect to 127.0.0.1:" + port + "/team: ", true}, // a wrong password
    };
    TeamSample::fill(documents.database(), 1, 2, "W");
    SettingsViewController& screen = openSettings(std::nullopt);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    setenv("PGPASSWORD", "not-her-password", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<std::string> before = defaults.stringForKey(TeamUri::kSettingKey);
        enter(screen, c.typed);
        ASSERT_TRUE(pushEnds());
        SettingsViewController::Field& field = uriField(screen);
        EXPECT_EQ(field.edit->text().toStdString(), c.field.empty() ? c.typed : c.field);
        EXPECT_EQ(defaults.stringForKey(TeamUri::kSettingKey), c.stored ? std::optional<std::string>(c.typed) : before);
        const QString shown = c.stored ? screen.teamState()->text() : field.note->text();
        EXPECT_NE(shown.indexOf(QString::fromStdString(c.reason)), -1) << shown.toStdString();
        EXPECT_EQ(screen.teamState()->text().count(QStringLiteral("Not pushed")), c.stored ? 1 : 0)
            << screen.teamState()->text().toStdString();
        EXPECT_FALSE(anywhere(screen, QString::fromLatin1(kPassword)));
        EXPECT_FALSE(anywhere(screen, QStringLiteral("not-her-password")));
    }
    EXPECT_NE(screen.teamState()->text().indexOf(QStringLiteral("password authentication failed")), -1)
        << screen.teamState()->text().toStdString();
    screenshot("settings-team-login-refused");
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records WHERE serial = 'SN-W'"), 0);
}

// Tab reaches the field and then the button, scrolling the section into view; Enter stores
// the URI and pushes, Enter on the button pushes again.
TEST_F(TeamSettings, theKeyboardAloneSetsTheUriAndPushes)
{
    TeamSample::fill(documents.database(), 1, 2, "K");
    SettingsViewController& screen = openSettings(std::nullopt);
    screen.scrollView()->verticalScrollBar()->setValue(0);
    screen.testMailButton()->setFocus();
    ui::test::key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), uriField(screen).edit);
    const QWidget& view = *screen.scrollView()->viewport();
    EXPECT_TRUE(view.rect().contains(
        QRect(screen.teamPushButton()->mapTo(&view, QPoint(0, 0)), screen.teamPushButton()->size())))
        << "the whole section shows";
    int pushes = 0; // pushes started
    bool was = false;
    QObject::connect(&pusher(), &TeamPusher::stateChanged, &screen, [&] {
        pushes += pusher().state().pushing && !was;
        was = pusher().state().pushing;
    });
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(server->tcpUri("alice")));
    ui::test::key(Qt::Key_Return);
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(TeamUri::kSettingKey), server->tcpUri("alice"));
    ASSERT_TRUE(waitUntil([&] { return pushes == 1 && !pusher().state().pushing; }, std::chrono::seconds(30)));
    EXPECT_TRUE(screen.teamState()->text().startsWith(QStringLiteral("nothing waiting · last push ")))
        << screen.teamState()->text().toStdString();

    ui::test::key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), screen.teamPushButton());
    ui::test::key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return pushes == 2 && !pusher().state().pushing; }, std::chrono::seconds(30)));
    EXPECT_EQ(pusher().state().problem, "");
}

// Without the setting the section says it is off and how to turn it on; nothing connects and
// "Push now" is off; the rest of the screen is as it was, the section below it all.
TEST_F(TeamSettings, withoutTheSettingTheSectionSaysItIsOffAndHowToTurnItOn)
{
    SettingsViewController& screen = openSettings(std::nullopt);
    EXPECT_EQ(screen.teamState()->text(),
              QStringLiteral("Off: saved records stay on this laptop only. To send them to the firm's PostgreSQL "
                             "server too, type its URI above and press Enter."));
    EXPECT_FALSE(screen.teamPushButton()->isEnabled());
    EXPECT_FALSE(pusher().state().configured);
    EXPECT_EQ(uriField(screen).edit->text(), QString());
    EXPECT_EQ(uriField(screen).note->text(), QString());
    EXPECT_GE(ui::View::frame(*uriField(screen).edit).y(), ui::View::frame(*screen.mailAnswer()).bottom());
    screenshot("settings-team-off");

    // Emptying the field turns the pushes off again.
    enter(screen, server->tcpUri("alice"));
    ASSERT_TRUE(pushEnds());
    EXPECT_TRUE(screen.teamPushButton()->isEnabled());
    enter(screen, "");
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(TeamUri::kSettingKey), "");
    EXPECT_FALSE(pusher().state().configured);
    EXPECT_TRUE(screen.teamState()->text().startsWith(QStringLiteral("Off: ")));
    EXPECT_FALSE(screen.teamPushButton()->isEnabled());
}

} // namespace
} // namespace norvalis::test
