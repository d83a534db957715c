/*
 * Tests the TCP backend against a peer listening on the loopback interface. The backend connects
 * to the address in the URI, a connection makes an accessory appear, and a close by the peer ends
 * its session and disconnects it, after which the backend tries again. Further tests look at the
 * socket's own time limits, at host names that get no answer, and at a reader that takes data in
 * small pieces. The peer and the event loop share the test's thread, so waits have to keep the
 * loop running.
 */
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/InputStream.h"
#include "tests/platform/support/AccessoryFixture.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/NetworkNamespace.h"
#include "tests/platform/support/NotificationRecorder.h"
#include "tests/platform/support/StreamCollector.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace norvalis {
namespace {

using test::waitUntil;

class TcpBackendTest : public test::AccessoryFixture {
protected:
    test::NotificationRecorder connects{EAAccessoryDidConnectNotification};
    test::NotificationRecorder disconnects{EAAccessoryDidDisconnectNotification};
};

TEST_F(TcpBackendTest, ConnectionAndCloseAreConnectAndDisconnectAndItReconnects)
{
    test::LoopbackPeer peer;
    ASSERT_GT(peer.port(), 0);
    addUri(peer.uri());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
    const auto accessory = accessoryOf(connects.received[0]);
    EXPECT_EQ(accessory->name(), peer.uri());

    test::StreamCollector collector(EASession::initWithAccessory(accessory, kTesterProtocol));
    const std::vector<std::uint8_t> sent{0x7e, 0x0d, 0x1e, 0x00, 0xff};
    ASSERT_TRUE(peer.write(sent));
    ASSERT_TRUE(waitUntil([&] { return collector.bytes.size() == sent.size(); }));
    EXPECT_EQ(collector.bytes, sent);

    peer.closeClient();
    ASSERT_TRUE(waitUntil([&] { return disconnects.received.size() == 1; }));
    EXPECT_EQ(accessoryOf(disconnects.received[0]), accessory);
    EXPECT_EQ(collector.events[StreamEvent::EndEncountered], 1);

    ASSERT_TRUE(peer.accept()); // the backend tries again after its back-off
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 2; }));
    EXPECT_GT(accessoryOf(connects.received[1])->connectionID(), accessory->connectionID());
}

TEST_F(TcpBackendTest, AHostNameThatDoesNotResolveNeverHoldsUpTheEventLoop)
{
    test::TemporaryFolder scratch;
    const int code = test::runWithSilentResolver(scratch.path(), [this](int dns) {
        // The loop's longest pause, seen by a timer that should fire every 20 ms.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longestPause = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestPause = std::max(longestPause, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(20);
        addUri("tcp:norvalis-bridge.example:5000");
        // No timer can fire while addUri runs, so the time it took is added here directly; a
        // lookup done inside it would show up as a long pause.
        longestPause = std::max(longestPause, clock.elapsed() - last);
        if (!waitUntil([this] { return logged("cannot resolve host"); }, std::chrono::seconds(20)))
            return 20; // the lookup's failure never came back
        char query[512];
        // A query on this socket proves that the lookup really went out. Without the check, a
        // lookup that failed at once would pass as a loop that never paused.
        if (::recv(dns, query, sizeof query, 0) <= 0)
            return 21; // the silent resolver was never asked
        // The resolver gives up after 2 s; the loop may pause for a loaded machine, not for it.
        return longestPause < 1000 ? 0 : 22;
    });
    if (code == test::kNamespaceRefused)
        GTEST_SKIP() << "mount and network namespaces are not permitted here (needs root: unshare -mn)";
    EXPECT_EQ(code, 0) << "20: no answer came back; 21: no query was sent; 22: the event loop stopped";
}

// The descriptor of this process's socket bound to the local port, or -1.
int socketOnPort(int port)
{
    // getsockname fails for descriptors that are closed or are no sockets, so a plain scan can
    // pass over them. The port is held in network byte order and is converted before it is
    // compared.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port)
            return fd;
    }
    return -1;
}

int tcpOption(int fd, int level, int option)
{
    // Stays -1 when the option cannot be read, so a check for 1 or for more than 0 then fails.
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, option, &value, &length);
    return value;
}

TEST_F(TcpBackendTest, AVanishedPeerIsNoticedWithinHalfAMinuteByKeepAlive)
{
    test::LoopbackPeer peer;
    addUri(peer.uri());
    ASSERT_TRUE(peer.accept());
    const int fd = socketOnPort(peer.clientPort());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(tcpOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = tcpOption(fd, IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = tcpOption(fd, IPPROTO_TCP, TCP_KEEPINTVL);
    const int probes = tcpOption(fd, IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_GT(idle, 0);
    EXPECT_GT(interval, 0);
    // An idle peer that vanished is given up after the idle time plus the unanswered probes. 10 s
    // idle with 4 probes 5 s apart, for example, would come to exactly 30.
    EXPECT_LE(idle + interval * probes, 30); // the kernel's default is over two hours
    const int unacknowledgedMs = tcpOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT);
    // Keep-alive covers a connection with nothing under way; this limit covers data that was sent
    // but not acknowledged. Zero would mean the system's default.
    EXPECT_GT(unacknowledgedMs, 0);
    EXPECT_LE(unacknowledgedMs, 30000);
}

TEST_F(TcpBackendTest, APeerThatIsNotListeningYetIsRetriedUntilItIs)
{
    int port = 0;
    {
        const test::LoopbackPeer probe; // a free port, closed again
        port = probe.port();
    }
    addUri("tcp:127.0.0.1:" + std::to_string(port));
    // The failed attempt must be seen before the peer starts to listen, or the test would not
    // cover the retry.
    ASSERT_TRUE(waitUntil([&] { return logged("cannot connect"); }));
    EXPECT_TRUE(connects.received.empty());

    test::LoopbackPeer peer(port);
    ASSERT_EQ(peer.port(), port);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
}

TEST_F(TcpBackendTest, WritesReachThePeer)
{
    test::LoopbackPeer peer;
    addUri(peer.uri());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return !manager().connectedAccessories().empty(); }));
    test::StreamCollector collector(EASession::initWithAccessory(manager().connectedAccessories()[0], kTesterProtocol));
    ASSERT_TRUE(waitUntil([&] { return collector.events[StreamEvent::HasSpaceAvailable] == 1; }));
    const std::uint8_t hello[] = {'h', 'i'};
    ASSERT_EQ(collector.session().outputStream()->write(hello, 2), 2);
    EXPECT_EQ(peer.receive(2), (std::vector<std::uint8_t>{'h', 'i'}));
}

// Takes one small chunk per bytes-available event, and notes how much it had at the end.
class OneChunkReader : public test::StreamCollector {
public:
    using StreamCollector::StreamCollector;
    // Reads at most 128 bytes per event and does not loop, so the channel has to announce the rest
    // of a block again.
    void stream(Stream& stream, StreamEvent event) override
    {
        ++events[event];
        if (event == StreamEvent::EndEncountered)
            bytesAtEnd = bytes.size();
        if (event != StreamEvent::HasBytesAvailable)
            return;
        std::uint8_t chunk[128];
        const long n = static_cast<InputStream&>(stream).read(chunk, sizeof chunk);
        if (n > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // Taken at the end event, so that bytes arriving after it would show as a difference from the
    // number sent.
    std::size_t bytesAtEnd = 0;
};

// The channel reads large blocks and serves small reads from them: bytes a reader left in the
// block are announced again even when the peer sends nothing more, and a peer's close ends the
// session only after its last byte was read.
TEST_F(TcpBackendTest, AReaderTakingOneChunkPerEventGetsEveryByteBeforeTheEnd)
{
    test::LoopbackPeer peer;
    addUri(peer.uri());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return connects.received.size() == 1; }));
    OneChunkReader reader(EASession::initWithAccessory(accessoryOf(connects.received[0]), kTesterProtocol));
    // 197608 bytes, which at 128 bytes per read take at least 1544 events.
    std::vector<std::uint8_t> sent(3 * 64 * 1024 + 1000);
    // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern: byte 0 is 0,
    // while byte 256 is 1792 + 1, stored as 1. A block put in the wrong place therefore differs.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    const auto send = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; at += 16 * 1024) {
            ASSERT_TRUE(peer.write({sent.begin() + long(at), sent.begin() + long(std::min(to, at + 16 * 1024))}));
            // Running the loop between the 16 KiB writes lets the reading side take data in while
            // more is sent, instead of leaving it to pile up in the socket.
            test::processPending();
        }
    };
    const std::size_t half = sent.size() / 2;
    send(0, half);
    // The peer is silent during this wait, so reaching half, 98804 bytes, depends on leftovers
    // being announced without new data from the socket.
    ASSERT_TRUE(waitUntil([&] { return reader.bytes.size() == half; })) << reader.bytes.size();
    send(half, sent.size());
    // Closed straight after the last write, so the close can arrive while bytes are still unread.
    peer.closeClient();
    ASSERT_TRUE(waitUntil([&] { return reader.events[StreamEvent::EndEncountered] == 1; })) << reader.bytes.size();
    EXPECT_EQ(reader.bytesAtEnd, sent.size());
    EXPECT_TRUE(reader.bytes == sent);
}

} // namespace
} // namespace norvalis
