// The whole application, off-screen, started as the program starts it (AppDelegate with the
// container, the menu and the live screen; the record list is built when it first opens) on a
// fresh documents folder:
// - Start to the first reading: from the start-up until the live screen has shown the first
//   reading of the simulated tester. The first run of the process is the cold one (fonts,
//   artwork, database file); later runs are warm. Floor: a bare window with an empty screen.
// - Cold start in a process of its own: from fork() until the application (this program run as
//   a child, constructing QApplication, the resources and the AppDelegate as main() does) has
//   shown its first reading, beside a bare Qt Widgets window's program timed from fork() to
//   its first paint (floor), in the same iteration: the time (ms, floor_ms, ratio) and the
//   processor time of the child until then, all its threads (cpu_ms, cpu_floor_ms, cpu_ratio),
//   which a machine busy with other work changes less. again:0 is a first start on a fresh
//   folder, again:1 a start on a folder a first start made. NORVALIS_BENCH_CHILD=PATH runs
//   another build's norvalis_shell_bench as the child (a before-and-after in the same run).
// - Memory: resident size after 10,000 readings at the simulator's fastest rate, against the
//   resident size at the first reading.
//   norvalis_shell_bench --benchmark_counters_tabular=true
#include "bench/SideBySide.h"
#include "bench/support/ProcessorTime.h"
#include "bench/support/Resident.h"
#include "link/BluetoothConnect.h"
#include "link/BusinessCommunicationDelegate.h"
#include "link/EADSessionController.h"
#include "live/MainViewController.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/SharedState.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/accessory/bluez/BluezAccessoryBackend.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "resources/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/SidebarViewController.h"
#include "sim/AccessoryBackends.h"
#include "tests/platform/support/TestLoop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace norvalis {
namespace {

constexpr long kReadings = 10000;
double applicationMs = 0; // constructing QApplication in main, part of every cold start

using bench::residentKilobytes;

// Counts the readings on their way from the link handler to the live screen.
class ReadingCounter : public BusinessCommunicationDelegate {
public:
    explicit ReadingCounter(BusinessCommunicationDelegate& screen) : screen_(screen) {}
    void didReceive7310Data(ReadingRecord record, bool success) override
    {
        ++count;
        screen_.didReceive7310Data(record, success);
    }
    long count = 0;

private:
    BusinessCommunicationDelegate& screen_;
};

// A fresh documents folder (or `kept`, a folder an earlier start used, which stays), settings
// and simulated tester for one start.
class Launch {
public:
    explicit Launch(const std::string& uri, const std::filesystem::path& kept = {}) : keep_(!kept.empty())
    {
        char pattern[] = "/tmp/norvalis-shell-bench-XXXXXX";
        folder_ = keep_ ? kept : std::filesystem::path(::mkdtemp(pattern));
        DocumentsFolder::setOverride(folder_);
        UserDefaults::resetStandardUserDefaults(folder_ / "defaults.conf");
        Log::setSink([](std::string_view) {});
        for (auto& backend : AccessoryBackends::fromUris({uri}))
            EAAccessoryManager::sharedAccessoryManager().addBackend(std::move(backend));
    }
    ~Launch()
    {
        delegate.reset();
        ui::Window::shutdown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EADSessionController::sharedController().reset();
        EAAccessoryManager::sharedAccessoryManager().reset();
        SharedState::resetAll();
        Log::setSink({});
        DocumentsFolder::setOverride({});
        if (!keep_)
            std::filesystem::remove_all(folder_);
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // Starts the application and puts a counter between the link handler and the live screen.
    void start()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->application();
        auto* navigation = qobject_cast<ui::NavigationController*>(delegate->viewController()->currentMainController());
        live = qobject_cast<MainViewController*>(navigation->screens().front());
        counter = std::make_unique<ReadingCounter>(*live);
        live->blueConnect()->setDelegate(counter.get());
    }
    bool readingsReach(long count)
    {
        return test::waitUntil([&] { return counter->count >= count; }, std::chrono::seconds(120));
    }

    std::unique_ptr<AppDelegate> delegate;
    MainViewController* live = nullptr;
    std::unique_ptr<ReadingCounter> counter;

private:
    std::filesystem::path folder_;
    bool keep_;
};

double startToFirstReadingMs()
{
    Launch launch("sim@1000");
    QElapsedTimer timer;
    timer.start();
    launch.start();
    if (!launch.readingsReach(1))
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double bareWindowMs()
{
    QElapsedTimer timer;
    timer.start();
    ui::Window::instance().setRootScreen(new ui::Screen());
    ui::Window::instance().makeKeyAndVisible();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ui::Window::shutdown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// Runs first: the process has made its QApplication and nothing else.
void BM_ColdStartToFirstReading(benchmark::State& state)
{
    for (auto _ : state) {
        const double ms = startToFirstReadingMs();
        if (ms < 0) {
            state.SkipWithError("no reading arrived");
            return;
        }
        const double floor = bareWindowMs();
        state.counters["start_ms"] = ms;
        state.counters["with_qapplication_ms"] = ms + applicationMs;
        state.counters["floor_bare_window_ms"] = floor;
        state.counters["start_per_floor"] = ms / floor;
    }
}
BENCHMARK(BM_ColdStartToFirstReading)->Iterations(1)->Unit(benchmark::kMillisecond);

const char* const kChildOption = "--cold-start-child";
const char* const kFolderVariable = "NORVALIS_BENCH_FOLDER";
std::string self; // this program, for the child runs

struct ChildStart {
    double ms = -1;    // from fork() to the byte; negative when none came
    double cpuMs = 0;  // processor time of the child's threads by then
};

// The program run as `argv` (its last argument the descriptor to write to) until it wrote a
// byte.
ChildStart startToSignal(std::vector<std::string> argv)
{
    int done[2];
    if (::pipe(done) != 0)
        return {};
    argv.push_back(std::to_string(done[1]));
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(done[0]);
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(done[1]);
    // The child sends its processor time (ms, a double: threads that ended count too); an older
    // build's child sends one byte, and then the scheduler's count of its live threads counts.
    double reported = 0;
    const ssize_t got = pid > 0 ? ::read(done[0], &reported, sizeof reported) : -1;
    const bool signalled = got > 0;
    ChildStart start;
    start.ms = signalled ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1;
    if (signalled)
        start.cpuMs = got == sizeof reported ? reported : bench::processorNanoseconds(pid) / 1e6;
    ::close(done[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return start;
}

// again = 0: every start is the first on a fresh folder (tables and settings made); again = 1:
// every start is on a folder a first start made, as most starts are (the child finds it in
// NORVALIS_BENCH_FOLDER; an older build's child ignores it and starts fresh).
void BM_ColdStartOwnProcess(benchmark::State& state)
{
    const char* other = std::getenv("NORVALIS_BENCH_CHILD");
    const std::string child = other && *other ? other : self;
    std::filesystem::path used;
    if (state.range(0) == 1) {
        char pattern[] = "/tmp/norvalis-shell-bench-used-XXXXXX";
        used = ::mkdtemp(pattern);
        ::setenv(kFolderVariable, used.c_str(), 1);
        startToSignal({child, kChildOption});
    }
    bench::SideBySide figures;
    bench::SideBySide processor;
    for (auto _ : state) {
        const ChildStart start = startToSignal({child, kChildOption});
        const ChildStart floor = startToSignal({NORVALIS_BARE_WINDOW});
        if (start.ms < 0 || floor.ms < 0) {
            state.SkipWithError("a child did not report");
            return;
        }
        figures.addProject(start.ms);
        figures.addFloor(floor.ms);
        processor.addProject(start.cpuMs);
        processor.addFloor(floor.cpuMs);
    }
    figures.report(state);
    processor.report(state, "cpu_");
    if (!used.empty()) {
        ::unsetenv(kFolderVariable);
        std::filesystem::remove_all(used);
    }
}
BENCHMARK(BM_ColdStartOwnProcess)->ArgName("again")->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_WarmStartToFirstReading(benchmark::State& state)
{
    double total = 0;
    double floor = 0;
    for (auto _ : state) {
        const double ms = startToFirstReadingMs();
        if (ms < 0) {
            state.SkipWithError("no reading arrived");
            return;
        }
        total += ms;
        floor += bareWindowMs();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["start_ms"] = total / runs;
    state.counters["floor_bare_window_ms"] = floor / runs;
    state.counters["start_per_floor"] = total / floor;
}
BENCHMARK(BM_WarmStartToFirstReading)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_MemoryAfter10000Readings(benchmark::State& state)
{
    for (auto _ : state) {
        Launch launch("sim@100000");
        launch.start();
        if (!launch.readingsReach(1)) {
            state.SkipWithError("no reading arrived");
            return;
        }
        const double start = residentKilobytes();
        if (!launch.readingsReach(kReadings)) {
            state.SkipWithError("the readings stopped");
            return;
        }
        const double end = residentKilobytes();
        state.counters["readings"] = static_cast<double>(launch.counter->count);
        state.counters["rss_first_reading_MB"] = start / 1024;
        state.counters["rss_after_MB"] = end / 1024;
        state.counters["rss_after_per_first"] = end / start;
    }
}
BENCHMARK(BM_MemoryAfter10000Readings)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

// The child of BM_ColdStartOwnProcess: starts as the program does and writes its processor time
// so far to the descriptor `fd` once the first reading is shown.
int coldStartChild(int argc, char** argv, int fd)
{
    QApplication application(argc, argv);
    norvalis::norvalisInitResources();
    norvalis::AccessoryBackends::registerSchemes();
    norvalis::BluezAccessoryBackend::registerScheme();
    const char* used = std::getenv(norvalis::kFolderVariable);
    norvalis::Launch launch("sim@1000", used ? std::filesystem::path(used) : std::filesystem::path());
    launch.start();
    if (!launch.readingsReach(1))
        return 1;
    const double processor = norvalis::bench::processorMillisecondsOfThisProcess();
    return ::write(fd, &processor, sizeof processor) == sizeof processor ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == norvalis::kChildOption)
        return coldStartChild(1, argv, std::atoi(argv[2]));
    norvalis::self = std::filesystem::read_symlink("/proc/self/exe").string();
    QElapsedTimer timer;
    timer.start();
    QApplication application(argc, argv);
    norvalis::norvalisInitResources();
    norvalis::applicationMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    norvalis::AccessoryBackends::registerSchemes();
    norvalis::BluezAccessoryBackend::registerScheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
