// Soak: the live screen in an off-screen window, fed by a fixed number of readings, with
// resident memory and open descriptors at the start (after a warm-up) and at the end; the start
// is the floor each end figure is given against, as a ratio.
// - Simulator: the simulated tester at its fastest rate, a capture every 2,000 readings (the
//   start is taken after the first).
// - Large replay: a 256 MB capture played through the link as fast as it is read.
//   norvalis_soak_bench --benchmark_counters_tabular=true
#include "bench/support/ScreenRig.h"
#include "bench/support/Resident.h"
#include "link/BluetoothConnect.h"
#include "live/MainViewController.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Button.h"
#include "sim/AccessoryBackends.h"
#include "storage/ServiceDao.h"
#include "tests/platform/support/TestLoop.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace norvalis {
namespace {

constexpr long kReadings = 100000;
constexpr long kWarmUp = 2000;
constexpr long kCaptureEvery = 2000;
constexpr long long kReplayBytes = 256LL * 1024 * 1024;

using bench::residentKilobytes;

double openDescriptors()
{
    double count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(folder))
            count += entry->d_name[0] != '.';
        ::closedir(folder);
    }
    return count - 1; // the listing's own
}

// Counts the readings that reach the screen.
class CountingScreen : public MainViewController {
public:
    CountingScreen() : MainViewController(std::make_unique<ServiceDao>(), std::make_unique<BluetoothConnect>()) {}
    void didReceive7310Data(ReadingRecord record, bool success) override
    {
        MainViewController::didReceive7310Data(record, success);
        ++shown;
    }
    long shown = 0;
};

// The accessory of `uri`, then a fresh documents folder and settings and the window with the
// screen, which finds the accessory at start-up as the application does.
class Application {
public:
    explicit Application(const std::string& uri) : added_(addBackends(uri)), rig_("norvalis-soak") {}

    CountingScreen& screen() const { return *rig_.screen; }
    bool added() const { return added_; }

private:
    static bool addBackends(const std::string& uri)
    {
        auto backends = AccessoryBackends::fromUris({uri});
        for (auto& backend : backends)
            EAAccessoryManager::sharedAccessoryManager().addBackend(std::move(backend));
        return !backends.empty();
    }

    bool added_;
    bench::ScreenRig<CountingScreen> rig_;
};

struct Sample {
    double resident = residentKilobytes();
    double descriptors = openDescriptors();
};

void report(benchmark::State& state, const Sample& start, const Sample& end)
{
    state.counters["rss_start_kB"] = start.resident;
    state.counters["rss_end_kB"] = end.resident;
    state.counters["rss_end_per_start"] = end.resident / start.resident;
    state.counters["fds_start"] = start.descriptors;
    state.counters["fds_end"] = end.descriptors;
}

void BM_SoakSimulatorFastest(benchmark::State& state)
{
    for (auto _ : state) {
        Application application("sim@100000");
        CountingScreen& screen = application.screen();
        const auto until = [&](long readings) {
            return test::waitUntil([&] { return screen.shown >= readings; }, std::chrono::seconds(120));
        };
        if (!application.added() || !until(kWarmUp)) {
            state.SkipWithError("the simulator sent nothing");
            return;
        }
        // The first capture and the first row open what they keep open: the start is taken
        // after them.
        screen.btnRecord()->click();
        test::processPending();
        const Sample start;
        for (long next = kWarmUp + kCaptureEvery; next <= kReadings; next += kCaptureEvery) {
            if (!until(next)) {
                state.SkipWithError("the readings stopped");
                return;
            }
            screen.btnRecord()->click();
        }
        report(state, start, Sample());
        state.counters["readings"] = static_cast<double>(screen.shown);
        state.counters["rows"] = static_cast<double>(screen.array().size());
    }
}
BENCHMARK(BM_SoakSimulatorFastest)->Iterations(1)->Unit(benchmark::kMillisecond);

// A capture far larger than the read-ahead (a sparse file of zeros, so no frame), played as fast
// as it is read, from connect to its end.
void BM_SoakLargeReplay(benchmark::State& state)
{
    for (auto _ : state) {
        const std::filesystem::path capture = std::filesystem::temp_directory_path() / "norvalis-soak-capture.bin";
        std::ofstream(capture).close();
        std::filesystem::resize_file(capture, kReplayBytes);
        {
            Application application("replay:" + capture.string() + "@max");
            test::processPending();
            const Sample start;
            if (!application.added()) {
                state.SkipWithError("no replay backend");
                return;
            }
            EAAccessoryManager& manager = EAAccessoryManager::sharedAccessoryManager();
            if (!test::waitUntil([&] { return manager.allBackendsFinished(); }, std::chrono::seconds(600))) {
                state.SkipWithError("the replay did not end");
                return;
            }
            report(state, start, Sample());
            state.counters["MB_played"] = static_cast<double>(kReplayBytes) / (1024 * 1024);
        }
        std::filesystem::remove(capture);
    }
}
BENCHMARK(BM_SoakLargeReplay)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    norvalis::AccessoryBackends::registerSchemes();
    return norvalis::bench::runScreenBenchmarks(argc, argv);
}
