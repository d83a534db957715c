// The program as its users run it, under a real X server (Xvfb, 1280 x 1024) at scale 1.5 with
// the simulated tester at 4 and at 100 readings a second: the processor time of the norvalis
// process (all its threads) over 8 s once its first screen is up, as a share of one core, and
// per reading. Floor, in this process: decoding the same kind of frame and setting the live
// labels' texts from it (unshown labels, so nothing is painted), per reading.
// Goals: under 1 % of a core at 4 readings a second, under 3 % at 100.
//   norvalis_live_cpu_bench --benchmark_counters_tabular=true
// NORVALIS_BENCH_PROGRAM=PATH runs another build's norvalis instead (a before-and-after).
#include "bench/support/InsulationFrames.h"
#include "bench/support/ProcessorTime.h"
#include "frame/QV7310protocal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace norvalis {
namespace {

using bench::processorNanoseconds;
using namespace std::chrono_literals;
constexpr auto kSettle = 4s;  // start-up and first paint, not measured
constexpr auto kMeasured = 8s;

// An Xvfb of its own (a free display number) for one benchmark run.
class Xvfb {
public:
    Xvfb()
    {
        int numbers[2];
        if (::pipe(numbers) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(numbers[0]);
            const std::string fd = std::to_string(numbers[1]);
            std::freopen("/dev/null", "w", stderr);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        ::close(numbers[1]);
        char text[16] = {};
        const ssize_t n = ::read(numbers[0], text, sizeof text - 1);
        ::close(numbers[0]);
        if (n > 0)
            display_ = ":" + std::string(text, static_cast<std::size_t>(n - (text[n - 1] == '\n' ? 1 : 0)));
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// norvalis on a fresh documents and settings folder, on `display`, with the simulated tester.
class Program {
public:
    Program(const std::string& display, int rate)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-cpu-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        const std::string config = (folder_ / "config").string();
        const std::string accessory = "sim@" + std::to_string(rate);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            ::setenv("NO_AT_BRIDGE", "1", 1);
            ::unsetenv("QT_QPA_PLATFORM");
            ::unsetenv("WAYLAND_DISPLAY");
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            const char* program = std::getenv("NORVALIS_BENCH_PROGRAM");
            if (!program || !*program)
                program = NORVALIS_PROGRAM;
            ::execl(program, program, "--accessory", accessory.c_str(), "--scale", "1.5",
                    "--documents", folder_.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~Program()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    std::filesystem::path folder_;
};

using bench::insulationFrame;

// Decoding a frame and setting the texts of the live screen's labels from it, per reading in µs.
double decodeAndSetTextsMicros()
{
    QWidget screen;
    std::vector<QLabel*> labels;
    for (int i = 0; i < 16; ++i)
        labels.push_back(new QLabel(&screen));
    constexpr int readings = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < readings; ++i) {
        const auto frame = insulationFrame(i);
        QV7310protocal decoder;
        const ReadingRecord record = decoder.initFromNSdata(frame).getAllDataStructValue();
        const Text* texts[] = {&record.strfunction, &record.strValue1, &record.strValue2, &record.strUnit1,
                               &record.strUnit2, &record.strF1Name, &record.strF1Value, &record.strF2Name,
                               &record.strF2Value, &record.strF3Name, &record.strF3Value, &record.strF4Name,
                               &record.strF4Value, &record.strRCD1, &record.strRCD2, &record.strRCD3};
        for (std::size_t l = 0; l < labels.size(); ++l) {
            const std::string_view text = texts[l]->view();
            labels[l]->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / readings;
}

void BM_LiveScreenProcessorTime(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Xvfb server;
        if (server.display().empty()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        Program program(server.display(), rate);
        std::this_thread::sleep_for(kSettle);
        const double before = processorNanoseconds(program.pid());
        const auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kMeasured);
        const double used = processorNanoseconds(program.pid()) - before;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        if (!program.running()) {
            state.SkipWithError("norvalis did not keep running");
            return;
        }
        const double floor = decodeAndSetTextsMicros();
        const double perReading = used / 1e3 / (rate * seconds);
        state.counters["core_percent"] = used / 1e9 / seconds * 100.0;
        state.counters["per_reading_us"] = perReading;
        state.counters["floor_decode_set_texts_us"] = floor;
        state.counters["per_reading_ratio"] = perReading / floor;
    }
}
BENCHMARK(BM_LiveScreenProcessorTime)->Arg(4)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
