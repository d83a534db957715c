// The live screen under the real link, off-screen:
// - Reading latency: a loopback TCP peer sends one frame; timed from the send until the screen's
//   labels hold the new reading (TCP backend, accessory session, link handler, decoder, display
//   model, labels), one frame at a time, 10,000 frames.
// - Capture: a tap on the record button until the row is in the table and the measurement in
//   the SQLite file of a temporary documents folder.
// - A long session: 1,000 taps without clearing, the 10th, 100th, 500th and 1,000th tap (each
//   the median of the ten taps ending there) beside the capture's own INSERT, a synced insert of
//   one measurement into a second file of the same folder timed after each of those taps (the
//   disk's sync time varies over a run on a busy machine).
//   norvalis_live_bench --benchmark_counters_tabular=true   (TMPDIR=/dev/shm: without the disk)
#include "bench/SideBySide.h"
#include "bench/support/ScreenRig.h"
#include "link/BluetoothConnect.h"
#include "link/EADSessionController.h"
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
#include <filesystem>
#include <string>
#include <unistd.h>

namespace norvalis {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 10000;
constexpr int kCaptures = 1000;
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

std::array<std::uint8_t, 36> insulationFrame(int i)
{
    FrameParts parts;
    parts.function = '2';
    parts.settings = {2, 0, 1, 2, 0};
    parts.values[0] = {static_cast<std::uint16_t>(1 + i % 60000), FrameBuilder::status(false, 0, 1)};
    parts.values[1] = {512, FrameBuilder::status(false, 0, 0)};
    return FrameBuilder::build(parts);
}

void report(benchmark::State& state, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["samples"] = static_cast<double>(micros.size());
}

void BM_ReadingLatency(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        test::LoopbackPeer peer;
        std::string error;
        AccessoryBackendRegistry::registerPlatformSchemes();
        EAAccessoryManager::sharedAccessoryManager().addBackend(AccessoryBackendRegistry::create(peer.uri(), error));
        if (!peer.accept() || !test::waitUntil([&] { return rig.screen->bluestate() == 1; })) {
            state.SkipWithError("the TCP backend did not connect");
            return;
        }
        std::vector<double> micros;
        micros.reserve(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            const auto frame = insulationFrame(i);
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

void BM_CaptureThousandTapsWithoutClearing(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        ServiceDao floorDao(DocumentsFolder::path() / "floor.sqlite");
        showConnectedReading(rig);
        std::vector<double> taps;
        std::vector<double> inserts;
        for (int i = 0; i < kCaptures; ++i) {
            // The tap and the events it posted, as the event loop runs them between taps.
            taps.push_back(bench::SideBySide::millisecondsOf([&] {
                rig.screen->btnRecord()->click();
                QCoreApplication::processEvents();
            }));
            inserts.push_back(bench::SideBySide::millisecondsOf([&] { floorDao.addMeasureForm(test::SampleData::capture(i)); }));
        }
        if (rig.screen->array().size() != std::size_t(kCaptures)) {
            state.SkipWithError("captures were not taken");
            return;
        }
        for (const int tap : {10, 100, 500, 1000}) {
            bench::SideBySide figures;
            for (int i = tap - 10; i < tap; ++i) {
                figures.addProject(taps[std::size_t(i)]);
                figures.addFloor(inserts[std::size_t(i)]);
            }
            figures.report(state, "tap" + std::to_string(tap) + "_");
        }
        state.counters["tap1000_over_tap10"] = bench::SideBySide::median({taps.end() - 10, taps.end()})
            / bench::SideBySide::median({taps.begin(), taps.begin() + 10});
    }
}
BENCHMARK(BM_CaptureThousandTapsWithoutClearing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    return norvalis::bench::runScreenBenchmarks(argc, argv);
}
