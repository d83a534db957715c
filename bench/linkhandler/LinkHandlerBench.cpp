// The whole receive path under load: a loopback TCP peer streams 10 MiB to the TCP backend,
// the accessory manager, the session controller and the link handler, which decodes every
// frame for its delegate.
//   norvalis_linkhandler_bench --benchmark_counters_tabular=true
#include "bench/SideBySide.h"
#include "link/BluetoothConnect.h"
#include "link/BusinessCommunicationDelegate.h"
#include "link/EADSessionController.h"
#include "frame/FrameBuilder.h"
#include "frame/QV7310protocal.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"
#include "platform/accessory/EAAccessoryManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace norvalis {
namespace {

constexpr std::size_t kStreamBytes = 10 << 20;
constexpr std::size_t kFrameBytes = 36;
constexpr std::size_t kSequences = 1 << 16; // the first value's raw number counts the frames

std::vector<std::uint8_t> frameBytes(std::uint16_t sequence)
{
    FrameParts parts;
    parts.function = '3';
    parts.values[0] = {sequence, FrameBuilder::status(false, 0, 2)};
    const auto bytes = FrameBuilder::build(parts);
    return {bytes.begin(), bytes.end()};
}

// What each sequence number decodes to, worked out once before any timing.
const std::vector<double>& expectedValues()
{
    static const std::vector<double> values = [] {
        std::vector<double> all(kSequences);
        for (std::size_t i = 0; i < kSequences; ++i) {
            QV7310protocal decoder;
            all[i] = decoder.initFromNSdata(frameBytes(static_cast<std::uint16_t>(i))).getAllDataStructValue().ValData1.ValD1;
        }
        return all;
    }();
    return values;
}

// A listener on 127.0.0.1 whose one client gets `stream` from a thread of its own, written
// with blocking sends as fast as the connection takes it.
class StreamingPeer {
public:
    explicit StreamingPeer(const std::vector<std::uint8_t>& stream)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, &stream] { serve(stream); });
    }
    ~StreamingPeer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string uri() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    // Nanoseconds on the steady clock when the first byte went out.
    std::int64_t started() const { return started_.load(); }
    // The client may hang up now.
    void finish()
    {
        done_.store(true);
        done_.notify_one();
    }

private:
    void serve(const std::vector<std::uint8_t>& stream)
    {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        started_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        std::size_t sent = 0;
        while (sent < stream.size()) {
            const ssize_t n = ::send(client, stream.data() + sent, std::min<std::size_t>(stream.size() - sent, 1 << 16), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        done_.wait(false); // asleep, so the reader being timed has the processor to itself
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<std::int64_t> started_{0};
    std::atomic<bool> done_{false};
};

// Counts the frames and checks that each carries the next sequence number.
class OrderCheck : public BusinessCommunicationDelegate {
public:
    void didReceive7310Data(ReadingRecord record, bool) override
    {
        if (record.ValData1.ValD1 != expectedValues()[delivered % kSequences])
            ++outOfOrder;
        ++delivered;
    }
    std::size_t delivered = 0;
    std::size_t outOfOrder = 0;
};

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "norvalis_linkhandler_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Processor time of the calling thread, user and system: the work of a run without the waits,
// so it shows the receive path's cost even on a loaded machine.
double threadCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the link over one loopback connection until `done` holds; the seconds from the peer's
// first byte to that moment, or a negative value past the deadline.
double runLink(const std::vector<std::uint8_t>& stream, BluetoothConnect& link, const std::function<bool()>& done)
{
    application();
    EAAccessoryManager& manager = EAAccessoryManager::sharedAccessoryManager();
    StreamingPeer peer(stream);
    AccessoryBackendRegistry::registerPlatformSchemes();
    manager.addBackend(AccessoryBackendRegistry::create(peer.uri()));
    link.setDisconnectPause(std::chrono::milliseconds(0));
    link.initBlue();
    QElapsedTimer deadline;
    deadline.start();
    QTimer wake;
    wake.start(10);
    while (!done() && deadline.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto end = std::chrono::steady_clock::now().time_since_epoch().count();
    const bool finished = done();
    peer.finish();
    EADSessionController::sharedController().reset();
    manager.reset();
    return finished ? static_cast<double>(end - peer.started()) / 1e9 : -1;
}

class QuietLog {
public:
    QuietLog() : previous_(Log::setSink([](std::string_view) {})) {}
    ~QuietLog() { Log::setSink(previous_); }

private:
    Log::Sink previous_;
};

// The link handler stores its state in the user defaults: a file of the run's own, removed at exit.
void prepareDefaults()
{
    struct RunFile {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("norvalis-bench-" + std::to_string(::getpid()) + ".conf");
        ~RunFile()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const RunFile file;
    UserDefaults::resetStandardUserDefaults(file.path);
}

void LinkOverLoopbackTcp(benchmark::State& state)
{
    std::vector<std::uint8_t> stream;
    stream.reserve(kStreamBytes);
    for (std::size_t i = 0; stream.size() + kFrameBytes <= kStreamBytes; ++i) {
        const auto bytes = frameBytes(static_cast<std::uint16_t>(i));
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    const std::size_t frames = stream.size() / kFrameBytes;
    expectedValues();
    prepareDefaults();
    const QuietLog quiet;
    for (auto _ : state) {
        OrderCheck check;
        BluetoothConnect link;
        link.setDelegate(&check);
        const double seconds = runLink(stream, link, [&] { return check.delivered >= frames; });
        if (seconds < 0 || check.delivered != frames || check.outOfOrder != 0) {
            state.SkipWithError("frames lost, late or out of order");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(LinkOverLoopbackTcp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of the receive path: a plain C loop reading the same loopback stream in 64 KiB
// blocks; the seconds from the peer's first byte to the last byte read.
double readLoopSeconds(const std::vector<std::uint8_t>& stream)
{
    StreamingPeer peer(stream);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(peer.uri().substr(peer.uri().rfind(':') + 1))));
    std::size_t received = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::vector<std::uint8_t> block(64 * 1024);
        while (received < stream.size()) {
            const ssize_t n = ::read(fd, block.data(), block.size());
            if (n <= 0)
                break;
            received += static_cast<std::size_t>(n);
        }
    }
    const auto end = std::chrono::steady_clock::now().time_since_epoch().count();
    peer.finish();
    ::close(fd);
    return received == stream.size() ? static_cast<double>(end - peer.started()) / 1e9 : -1;
}

// While it lives, the calling thread and the threads it starts run on one core (the first it
// may use): the sending thread then competes with the reader, as on a one-core machine, and a
// ratio on two cores is no longer capped by how fast the sender sends.
class OneCore {
public:
    OneCore()
    {
        ::sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t saved_{};
};

double oneCoreMilliseconds(const std::function<double()>& run)
{
    const OneCore pinned;
    return run() * 1000.0;
}

// The link alone on the stream: seconds from the first byte until all of it was read.
double linkWithoutMarkersSeconds(const std::vector<std::uint8_t>& stream)
{
    BluetoothConnect link;
    std::size_t received = 0;
    const int observer = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, EADSessionDataReceivedNotification, [&](const Notification&) {
        received += EADSessionController::sharedController().readBytesAvailable();
    });
    const double seconds = runLink(stream, link, [&] { return received >= stream.size(); });
    NotificationCenter::defaultCenter().removeObserver(&observer);
    return seconds;
}

// 10 MiB without a frame marker: the receive buffer stays a few characters long and the
// process does not grow. Beside it, in the same iteration, the C read loop (floor_ms, ratio);
// the reading thread's processor time of both as cpu_ms, cpu_floor_ms, cpu_ratio; and both
// again on one core (one_core_ms, one_core_floor_ms, one_core_ratio).
void LinkWithoutMarkers(benchmark::State& state)
{
    const std::vector<std::uint8_t> stream(kStreamBytes, 0x55);
    application(); // made once for the process, so not counted as the link's growth
    prepareDefaults();
    const QuietLog quiet;
    std::size_t largestBuffer = 0;
    // The first run also sets up what lives for the process (the accessory manager, Qt's event
    // dispatcher): its growth is shown apart from the most any later run grew.
    long firstGrowthKiB = -1;
    long growthKiB = 0;
    bench::SideBySide figures;
    bench::SideBySide processor;
    bench::SideBySide oneCore;
    for (auto _ : state) {
        const double floorStart = threadCpuMilliseconds();
        figures.addFloor(readLoopSeconds(stream) * 1000.0);
        processor.addFloor(threadCpuMilliseconds() - floorStart);
        oneCore.addFloor(oneCoreMilliseconds([&] { return readLoopSeconds(stream); }));
        oneCore.addProject(oneCoreMilliseconds([&] { return linkWithoutMarkersSeconds(stream); }));
        BluetoothConnect link;
        std::size_t received = 0;
        const int observer = 0;
        // Registered before the link handler, so it sees each read step before the handler
        // drains it, and the buffer the handler left after the step before.
        NotificationCenter::defaultCenter().addObserver(&observer, EADSessionDataReceivedNotification,
                                                        [&](const Notification&) {
                                                            received += EADSessionController::sharedController().readBytesAvailable();
                                                            largestBuffer = std::max(largestBuffer, link.receiveDataString().size());
                                                        });
        const long before = residentKiB();
        const double linkStart = threadCpuMilliseconds();
        const double seconds = runLink(stream, link, [&] { return received >= stream.size(); });
        processor.addProject(threadCpuMilliseconds() - linkStart);
        NotificationCenter::defaultCenter().removeObserver(&observer);
        const long grown = residentKiB() - before;
        if (firstGrowthKiB < 0)
            firstGrowthKiB = grown;
        else
            growthKiB = std::max(growthKiB, grown);
        if (seconds < 0) {
            state.SkipWithError("the stream did not arrive");
            break;
        }
        state.SetIterationTime(seconds);
        figures.addProject(seconds * 1000.0);
    }
    figures.report(state);
    processor.report(state, "cpu_");
    oneCore.report(state, "one_core_");
    state.counters["largest_buffer_chars"] = static_cast<double>(largestBuffer);
    state.counters["rss_growth_KiB"] = static_cast<double>(growthKiB);
    state.counters["first_rss_growth_KiB"] = static_cast<double>(firstGrowthKiB);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(LinkWithoutMarkers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace norvalis

BENCHMARK_MAIN();
