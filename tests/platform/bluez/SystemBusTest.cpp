#include "platform/accessory/bluez/SystemBus.h"
#include "platform/accessory/bluez/TesterList.h"
#include "tests/platform/bluez/SilentBus.h"
#include "tests/platform/support/TestLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace norvalis {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Well past the open's own limit, far short of forever.
constexpr auto kBound = SystemBus::kAnswerTimeout + 5s;

// A bus that takes the connection and never answers is given up on after kAnswerTimeout, with
// its address, whichever way the address reaches it; an address list goes past the entries
// nobody listens on to the silent one, as libdbus would.
TEST(SystemBus, ABusThatTakesTheConnectionButNeverAnswersIsGivenUpOnWithItsAddress)
{
    test::testApplication();
    test::SilentBus silent;
    for (const std::string& address : {silent.pathAddress(), silent.abstractAddress(), silent.tcpAddress(),
                                       "unix:path=/nonexistent/bus;tcp:host=127.0.0.1,port=1;" + silent.pathAddress()}) {
        SCOPED_TRACE(address);
        test::SilentBus::use(address);
        std::string error;
        const Clock::time_point start = Clock::now();
        QDBusConnection bus = SystemBus::open(QStringLiteral("norvalis-test"), &error);
        const auto took = Clock::now() - start;
        EXPECT_FALSE(bus.isConnected());
        EXPECT_EQ(error, "system bus at " + address + " does not answer (nothing in 3 s)");
        EXPECT_GE(took, SystemBus::kAnswerTimeout - 100ms);
        EXPECT_LT(took, kBound);
        SystemBus::close(bus);
    }
}

// The listing says the same and still lists the serial ports.
TEST(SystemBus, TheTesterListingSaysTheBusDoesNotAnswerAndListsTheSerialPorts)
{
    test::testApplication();
    test::SilentBus silent;
    test::TemporaryFolder byId;
    std::filesystem::create_symlink("/dev/null", byId.path() / "usb-Tester-if00");
    std::string problem;
    const Clock::time_point start = Clock::now();
    const std::vector<TesterList::Tester> testers = TesterList::list(byId.path(), &problem);
    EXPECT_LT(Clock::now() - start, kBound);
    EXPECT_EQ(problem, "system bus at " + silent.pathAddress() + " does not answer (nothing in 3 s)");
    ASSERT_EQ(testers.size(), 1u);
    EXPECT_EQ(testers[0].device, "/dev/null");
}

} // namespace
} // namespace norvalis
