// The live screen under the real link, off-screen:
// - Reading latency: a loopback TCP peer sends one frame; timed from the send until the screen's
//   labels hold the new reading (TCP backend, accessory session, link handler, decoder, display
//   model, labels), one frame at a time, 10,000 frames. Floor, in the same run: the same frames
//   over a plain loopback TCP connection, written, polled for and read (floor_median_us,
//   median_ratio).
// - Capture: a tap on the record button until the row is in the table and the measurement in
//   the SQLite file of a temporary documents folder.
// - A long session: 5,000 taps without clearing, the 10th, 100th, 1,000th and 5,000th tap (each
//   the median of the ten taps ending there) beside the capture's own INSERT, a synced insert of
//   one measurement into a second file of the same folder timed after each of those taps (the
//   disk's sync time varies over a run on a busy machine); in wall time and in the processor
//   time of the thread (tapN_cpu_ratio).
//   norvalis_live_bench --benchmark_counters_tabular=true   (TMPDIR=/dev/shm: without the disk)
#include "bench/SideBySide.h"
#include "bench/support/ScreenRig.h"
#include "link/BluetoothConnect.h"
#include "link/EADSessionController.h"
#include "bench/support/InsulationFrames.h"
#include "frame/FrameBuilder.h"
#include "live/MainViewController.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "storage/ServiceDao.h"
#include "resources/Resources.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/storage/SampleData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace norvalis {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 10000;
constexpr int kCaptures = 1000;
constexpr int kLongSession = 5000;
constexpr int kRowsPerSession = 100; // the table is emptied (as after saving) every so many captures

// The screen, telling when a reading has reached its labels.
class TimedScreen : public MainViewController {
public:
    TimedScreen() : MainViewController(std::make_unique<ServiceDao>(), std::make_unique<BluetoothConnect>()) {}
    void didReceive7310Data(ReadingRecord record, bool success) override
    {
        MainViewController::didReceive7310Data(record, success);
        shownAt = Clock::now();
        ++shown;
    }
    Clock::time_point shownAt;
    long shown = 0;
};

// A fresh documents folder and user defaults, and the window with a timed live screen.
class Rig : public bench::ScreenRig<TimedScreen> {
public:
    Rig() : ScreenRig("norvalis-live-bench") { screen->blueConnect()->setDisconnectPause(std::chrono::milliseconds(0)); }
};

using bench::insulationFrame;

void report(benchmark::State& state, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["samples"] = static_cast<double>(micros.size());
}

// A connected pair of loopback TCP sockets, for the floor of the reading path.
class LoopbackPair {
public:
    LoopbackPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        writer_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(writer_, reinterpret_cast<sockaddr*>(&address), length) == 0)
            reader_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        const int on = 1;
        ::setsockopt(writer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~LoopbackPair()
    {
        ::close(writer_);
        ::close(reader_);
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    // Microseconds from writing the frame to having read all of it after poll() said so.
    double roundTrip(const std::array<std::uint8_t, 36>& frame)
    {
        const Clock::time_point sent = Clock::now();
        if (::write(writer_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
            return -1;
        std::array<std::uint8_t, 64> buffer{};
        std::size_t received = 0;
        while (received < frame.size()) {
            pollfd ready{reader_, POLLIN, 0};
            if (::poll(&ready, 1, 1000) != 1)
                return -1;
            const ssize_t n = ::read(reader_, buffer.data(), buffer.size());
            if (n <= 0)
                return -1;
            received += static_cast<std::size_t>(n);
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
    }

private:
    int writer_ = -1;
    int reader_ = -1;
};

void BM_ReadingLatency(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        test::LoopbackPeer peer;
        AccessoryBackendRegistry::registerPlatformSchemes();
        EAAccessoryManager::sharedAccessoryManager().addBackend(AccessoryBackendRegistry::create(peer.uri()));
        if (!peer.accept() || !test::waitUntil([&] { return rig.screen->bluestate() == 1; })) {
            state.SkipWithError("the TCP backend did not connect");
            return;
        }
        std::vector<double> micros;
        std::vector<double> floor;
        micros.reserve(kFrames);
        floor.reserve(kFrames);
        LoopbackPair plain;
        for (int i = 0; i < kFrames; ++i) {
            const auto frame = insulationFrame(i);
            floor.push_back(plain.roundTrip(frame));
            const long before = rig.screen->shown;
            const Clock::time_point sent = Clock::now();
            if (!peer.write({frame.begin(), frame.end()}) || !test::waitUntil([&] { return rig.screen->shown > before; })) {
                state.SkipWithError("a frame did not arrive");
                return;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(rig.screen->shownAt - sent).count());
        }
        const QString expected = QString::number((1 + (kFrames - 1) % 60000) / 10.0, 'f', 1);
        if (rig.screen->label(DisplayLabel::D1Value)->text() != expected) {
            state.SkipWithError("the labels do not hold the last reading");
            return;
        }
        report(state, micros);
        std::sort(floor.begin(), floor.end());
        state.counters["floor_median_us"] = floor[floor.size() / 2];
        state.counters["median_ratio"] = state.counters["median_us"] / floor[floor.size() / 2];
    }
}
BENCHMARK(BM_ReadingLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

ReadingRecord insulationReading()
{
    ReadingRecord reading;
    reading.iFunction = '2';
    reading.strfunction = "INSULATION";
    reading.strF1Name = "Terminal voltage";
    reading.strF1Value = "500";
    reading.strValue1 = "25.3";
    reading.strUnit1 = "MΩ";
    return reading;
}

// A tester shown as connected, with a reading the record button can take.
void showConnectedReading(Rig& rig)
{
    NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, "1");
    rig.screen->didReceive7310Data(insulationReading(), true);
}

void BM_CaptureTapToStoredRow(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        showConnectedReading(rig);
        std::vector<double> micros;
        micros.reserve(kCaptures);
        for (int i = 0; i < kCaptures; ++i) {
            if (i % kRowsPerSession == 0)
                rig.screen->pressClearTable();
            const Clock::time_point tapped = Clock::now();
            rig.screen->btnRecord()->click();
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - tapped).count());
        }
        if (rig.screen->array().size() != std::size_t(kRowsPerSession)) {
            state.SkipWithError("captures were not taken");
            return;
        }
        report(state, micros);
    }
}
BENCHMARK(BM_CaptureTapToStoredRow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Processor time of the calling thread in milliseconds.
double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_CaptureFiveThousandTapsWithoutClearing(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        ServiceDao floorDao(DocumentsFolder::path() / "floor.sqlite");
        showConnectedReading(rig);
        std::vector<double> taps;
        std::vector<double> inserts;
        std::vector<double> tapsCpu;
        std::vector<double> insertsCpu;
        for (int i = 0; i < kLongSession; ++i) {
            // The tap and the events it posted, as the event loop runs them between taps.
            double cpu = threadCpuMs();
            taps.push_back(bench::SideBySide::millisecondsOf([&] {
                rig.screen->btnRecord()->click();
                QCoreApplication::processEvents();
            }));
            tapsCpu.push_back(threadCpuMs() - cpu);
            cpu = threadCpuMs();
            inserts.push_back(bench::SideBySide::millisecondsOf([&] { floorDao.addMeasureForm(test::SampleData::capture(i)); }));
            insertsCpu.push_back(threadCpuMs() - cpu);
        }
        if (rig.screen->array().size() != std::size_t(kLongSession)) {
            state.SkipWithError("captures were not taken");
            return;
        }
        for (const int tap : {10, 100, 1000, 5000}) {
            bench::SideBySide figures;
            bench::SideBySide processor;
            for (int i = tap - 10; i < tap; ++i) {
                figures.addProject(taps[std::size_t(i)]);
                figures.addFloor(inserts[std::size_t(i)]);
                processor.addProject(tapsCpu[std::size_t(i)]);
                processor.addFloor(insertsCpu[std::size_t(i)]);
            }
            figures.report(state, "tap" + std::to_string(tap) + "_");
            processor.report(state, "tap" + std::to_string(tap) + "_cpu_");
        }
        // The whole session's medians: steadier than ten taps on a shared machine.
        bench::SideBySide session;
        for (std::size_t i = 0; i < tapsCpu.size(); ++i) {
            session.addProject(tapsCpu[i]);
            session.addFloor(insertsCpu[i]);
        }
        session.report(state, "all_cpu_");
        state.counters["tap5000_over_tap10"] = bench::SideBySide::median({taps.end() - 10, taps.end()})
            / bench::SideBySide::median({taps.begin(), taps.begin() + 10});
    }
}
BENCHMARK(BM_CaptureFiveThousandTapsWithoutClearing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    return norvalis::bench::runScreenBenchmarks(argc, argv);
}
