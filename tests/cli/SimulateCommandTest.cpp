// Runs the built norvalis-cli and reads its simulated stream the ways a user would: from
// standard output, from a loopback TCP listener and from the pseudo-terminal it creates.
#include "tests/sim/SimTestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace norvalis {
namespace {

constexpr int kDeadlineMs = 20000;
const QString kCli = QStringLiteral(NORVALIS_CLI);

QStringList toArguments(const std::vector<std::string>& args)
{
    QStringList list{"simulate"};
    for (const std::string& arg : args)
        list << QString::fromStdString(arg);
    return list;
}

// A running `norvalis-cli simulate`, stopped with SIGTERM at the end of the test.
class Simulator {
public:
    explicit Simulator(const std::vector<std::string>& args)
    {
        test::ensureApplication();
        process_.setReadChannel(QProcess::StandardError);
        process_.start(kCli, toArguments(args));
    }
    ~Simulator()
    {
        process_.terminate();
        process_.waitForFinished(kDeadlineMs);
    }

    // The first line on standard error.
    std::string firstErrorLine()
    {
        const QDeadlineTimer deadline(kDeadlineMs);
        while (!error_.contains('\n') && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(50);
            error_ += process_.readAllStandardError();
        }
        return error_.left(error_.indexOf('\n')).toStdString();
    }

    // SIGTERM ends the run normally.
    int stop()
    {
        process_.terminate();
        EXPECT_TRUE(process_.waitForFinished(kDeadlineMs));
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
    QByteArray error_;
};

// Reads from fd until at least `count` bytes arrived, the peer closed or the deadline passed.
std::vector<std::uint8_t> readAtLeast(int fd, std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    const QDeadlineTimer deadline(kDeadlineMs);
    while (bytes.size() < count && !deadline.hasExpired()) {
        pollfd ready = {fd, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        std::uint8_t chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

TEST(SimulateCommand, WritesTheScenarioToStandardOutputAndStopsAfterCount)
{
    test::ensureApplication();
    // "max" sends without pacing: a count of frames that would take minutes at any small rate.
    const struct {
        const char* rate;
        std::size_t count;
    } cases[] = {{"2000", 60}, {"max", 200000}};
    for (const auto& c : cases) {
        QProcess process;
        process.start(kCli, toArguments({"--scenario", "rcdauto", "--seed", "5", "--rate", c.rate, "--count",
                                         std::to_string(c.count)}));
        ASSERT_TRUE(process.waitForFinished(kDeadlineMs)) << c.rate;
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QByteArray out = process.readAllStandardOutput();
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), test::simulatedBytes("rcdauto", 5, c.count))
            << c.rate;
    }
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UsageCase& c, std::ostream* out)
{
    for (const std::string& arg : c.args)
        *out << arg << ' ';
}

class SimulateUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SimulateUsageTest, RefusesBadArgumentsWithTheCause)
{
    test::ensureApplication();
    QProcess process;
    process.start(kCli, toArguments(GetParam().args));
    ASSERT_TRUE(process.waitForFinished(kDeadlineMs));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    const std::string error = process.readAllStandardError().toStdString();
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SimulateUsageTest,
    ::testing::Values(UsageCase{{"--scenario", "nope"}, "unknown scenario 'nope' (scenarios: tour, earth"},
                      UsageCase{{"--rate=0"}, "bad rate '0' (frames per second, more than 0 and at most 100000, or max)"}, UsageCase{{"--seed", "-4"}, "bad seed '-4'"},
                      UsageCase{{"--count", "ten"}, "bad count 'ten'"},
                      UsageCase{{"--output", "tcp-listen:70000"}, "bad output 'tcp-listen:70000'"},
                      UsageCase{{"--output", "file.bin"}, "bad output 'file.bin'"},
                      UsageCase{{"--rate"}, "--rate needs a value"}, UsageCase{{"--verbose"}, "unknown argument --verbose"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SimulateCommand, HelpNamesEveryScenarioAndOutput)
{
    test::ensureApplication();
    QProcess process;
    process.start(kCli, toArguments({"--help"}));
    ASSERT_TRUE(process.waitForFinished(kDeadlineMs));
    EXPECT_EQ(process.exitCode(), 0);
    const std::string help = process.readAllStandardOutput().toStdString();
    for (const auto& scenario : SimulatedTester::scenarios())
        EXPECT_NE(help.find(" " + scenario.name + " "), std::string::npos) << scenario.name;
    for (const char* part : {"--seed S", "--rate HZ", "--count N", "pty", "tcp-listen:PORT"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(SimulateCommand, TcpClientsGetWholeFramesFromWhenTheyConnect)
{
    Simulator simulator({"--seed", "3", "--rate", "400", "--output", "tcp-listen:0"});
    std::smatch match;
    const std::string line = simulator.firstErrorLine();
    ASSERT_TRUE(std::regex_match(line, match, std::regex("listening: 127\\.0\\.0\\.1:([0-9]+)"))) << line;
    const int port = std::stoi(match[1]);
    const auto reference = test::simulatedBytes("tour", 3, 40000);

    const int first = connectLoopback(port);
    const auto firstBytes = readAtLeast(first, 30 * 36);
    ::close(first);  // the simulator must survive a client that leaves
    const int second = connectLoopback(port);
    const int third = connectLoopback(port);
    const auto secondBytes = readAtLeast(second, 30 * 36);
    const auto thirdBytes = readAtLeast(third, 30 * 36);
    ::close(second);
    ::close(third);

    const long firstAt = test::matchRun(firstBytes, reference);
    const long secondAt = test::matchRun(secondBytes, reference);
    ASSERT_GE(firstAt, 0);
    ASSERT_GE(secondAt, 0);
    EXPECT_GT(secondAt, firstAt + 29);
    EXPECT_GE(test::matchRun(thirdBytes, reference), 0);
    EXPECT_EQ(simulator.stop(), 0);
}

TEST(SimulateCommand, PtyHoldsTheReadingsForItsReaderAndKeepsTheLastUntilRead)
{
    Simulator simulator({"--scenario", "loop", "--seed", "4", "--rate", "400", "--count", "80", "--output", "pty"});
    std::smatch match;
    const std::string line = simulator.firstErrorLine();
    ASSERT_TRUE(std::regex_match(line, match, std::regex("pty: (/dev/pts/[0-9]+)"))) << line;

    // An unheld stream would be 40 frames on by now; the reader must still get the first one.
    ::usleep(100 * 1000);
    const int fd = ::open(match[1].str().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto bytes = readAtLeast(fd, 80 * 36);
    ::close(fd);
    ASSERT_EQ(bytes.size(), 80u * 36);
    EXPECT_EQ(bytes, test::simulatedBytes("loop", 4, 80));  // untranslated, none lost, none extra
    EXPECT_EQ(simulator.stop(), 0);
}

} // namespace
} // namespace norvalis
