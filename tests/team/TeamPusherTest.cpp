// The application's pushes: off the main thread, after a save, shown as a state a screen can
// read, against a real server and against one that accepts the connection and stays silent.
#include "team/TeamPusher.h"

#include "platform/NotificationCenter.h"
#include "storage/ServiceDao.h"
#include "tests/storage/TempDocuments.h"
#include "tests/team/PostgresServer.h"
#include "tests/team/TeamSample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace norvalis::test {
namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "team_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until `done` holds or `ms` pass; whether it held.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A loopback port whose kernel completes every connection while nobody ever answers.
class SilentServer {
public:
    SilentServer() : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

TEST(TeamPusherTest, PushesAfterASaveWhileTheMainThreadGoesOn)
{
    application();
    std::string why;
    const std::unique_ptr<PostgresServer> server = PostgresServer::start(why);
    if (!server)
        GTEST_SKIP() << why;
    ASSERT_EQ(system(("env XDG_CONFIG_HOME=/nonexistent " + std::string(NORVALIS_BINARY_DIR) +
                      "/cli/norvalis-cli team init --uri '" + server->adminUri() + "' > /dev/null")
                         .c_str()),
              0);
    server->addRole("alice", "alice-pw");
    setenv("PGPASSWORD", "alice-pw", 1);
    TempDocuments documents;
    TeamSample::fill(documents.database(), 2, 3);

    const SilentServer silent;
    std::string uri = server->tcpUri("alice");
    TeamPusher pusher(documents.database(), [&uri] { return std::optional<std::string>(uri); });
    int changes = 0;
    QObject::connect(&pusher, &TeamPusher::stateChanged, [&changes] { ++changes; });
    pusher.start();
    ASSERT_TRUE(runUntil([&] { return !pusher.state().pushing && !pusher.state().lastPush.empty(); }, 20000))
        << pusher.state().problem;
    EXPECT_EQ(pusher.state().waitingText(), "nothing waiting");
    EXPECT_EQ(pusher.state().problem, "");
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 2);
    EXPECT_GE(changes, 2);

    // A save while the server accepts and says nothing: the count shows (all three: that server
    // never received any), and the loop keeps turning.
    uri = "postgresql://alice@127.0.0.1:" + std::to_string(silent.port()) + "/team?connect_timeout=3";
    TeamSample::fill(documents.database(), 1, 3, "B");
    NotificationCenter::defaultCenter().postNotificationName(TeamPusher::kSavedNotification);
    ASSERT_TRUE(runUntil([&] { return pusher.state().pushing && pusher.state().waiting == 3; }, 5000))
        << pusher.state().pushing << " " << pusher.state().waiting << " " << pusher.state().problem;
    EXPECT_EQ(pusher.state().waitingText(), "3 records waiting");
    int ticks = 0;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, [&ticks] { ++ticks; });
    paint.start(20);
    runUntil([] { return false; }, 1000);
    EXPECT_GE(ticks, 30); // about 50 frames in the second the push waited
    EXPECT_TRUE(pusher.state().pushing);

    // "Push now" during the wait runs once more when it ends: the silent server's reason is
    // shown, then the real server takes the record.
    uri = server->tcpUri("alice");
    pusher.pushNow();
    ASSERT_TRUE(runUntil([&] { return !pusher.state().problem.empty(); }, 10000));
    EXPECT_NE(pusher.state().problem.find("cannot connect"), std::string::npos) << pusher.state().problem;
    ASSERT_TRUE(runUntil([&] { return !pusher.state().pushing && pusher.state().problem.empty(); }, 20000))
        << pusher.state().problem;
    EXPECT_EQ(pusher.state().waiting, 0u);
    EXPECT_EQ(pusher.state().lastPushText().rfind("last push ", 0), 0u);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 3);
    unsetenv("PGPASSWORD");
}

TEST(TeamPusherTest, WithoutTheSettingNothingStarts)
{
    application();
    TempDocuments documents;
    TeamSample::fill(documents.database(), 1, 1);
    TeamPusher pusher(documents.database(), [] { return std::optional<std::string>(); });
    pusher.start();
    runUntil([] { return false; }, 100);
    EXPECT_FALSE(pusher.state().configured);
    EXPECT_FALSE(pusher.state().pushing);
    ServiceDao dao(documents.database(), ServiceDao::Access::ReadOnly);
    EXPECT_TRUE(dao.findTeamPushed("127.0.0.1:5432/team").empty());
}

} // namespace
} // namespace norvalis::test
