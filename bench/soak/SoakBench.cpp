// Soak: the live screen in an off-screen window, fed by a fixed number of readings, with
// resident memory and open descriptors at the start (after a warm-up) and at the end; the start
// is the floor each end figure is given against, as a ratio.
// - Simulator: the simulated tester at its fastest rate, a capture every 2,000 readings.
// - Large replay: a 64 MB capture played through the link as fast as it is read.
//   norvalis_soak_bench --benchmark_counters_tabular=true
#include "link/BluetoothConnect.h"
#include "link/EADSessionController.h"
#include "live/MainViewController.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "resources/Resources.h"
#include "sim/AccessoryBackends.h"
#include "storage/ServiceDao.h"
#include "tests/platform/support/TestLoop.h"

#include <benchmark/benchmark.h>

#include <QApplication>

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
constexpr long long kReplayBytes = 64LL * 1024 * 1024;

double residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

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

// A fresh documents folder and settings, the window with the screen, the accessory of `uri`.
class Application {
public:
    explicit Application(const std::string& uri)
    {
        char pattern[] = "/tmp/norvalis-soak-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        DocumentsFolder::setOverride(folder_);
        UserDefaults::resetStandardUserDefaults(folder_ / "defaults.conf");
        Log::setSink([](std::string_view) {});
        std::string error;
        for (auto& backend : AccessoryBackends::fromUris({uri}, error))
            EAAccessoryManager::sharedAccessoryManager().addBackend(std::move(backend));
        screen = new CountingScreen();
        ui::Window::instance().setRootScreen(screen);
        ui::Window::instance().makeKeyAndVisible();
    }
    ~Application()
    {
        ui::Window::shutdown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EADSessionController::sharedController().reset();
        EAAccessoryManager::sharedAccessoryManager().reset();
        Log::setSink({});
        DocumentsFolder::setOverride({});
        std::filesystem::remove_all(folder_);
    }
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    CountingScreen* screen;

private:
    std::filesystem::path folder_;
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
        CountingScreen& screen = *application.screen;
        const auto until = [&](long readings) {
            return test::waitUntil([&] { return screen.shown >= readings; }, std::chrono::seconds(120));
        };
        if (!until(kWarmUp)) {
            state.SkipWithError("the simulator sent nothing");
            return;
        }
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
            CountingScreen& screen = *application.screen;
            if (!test::waitUntil([&] { return screen.bluestate() == 1; })) {
                state.SkipWithError("the replay did not connect");
                return;
            }
            const Sample start;
            if (!test::waitUntil([&] { return screen.bluestate() == 0; }, std::chrono::seconds(600))) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    norvalis::norvalisInitResources();
    norvalis::AccessoryBackends::registerSchemes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
