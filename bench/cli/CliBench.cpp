// norvalis-cli as its users run it, each figure beside a floor run in the same iteration:
// - decode --hex of a 50 MB hexadecimal file to JSON Lines; floor: `xxd -r -p` of the same file.
// - the peak resident memory of decode --hex of the 50 MB file and of 200 MB (the same four
//   times): flat when the ratio of the two is 1; `xxd -r -p` of the 200 MB beside it.
// - simulate --count 100000 at a requested 100,000 frames a second; floor: the time the request
//   itself asks for (1 s), so the ratio is 1 when the rate is kept. And --rate max.
//   norvalis_cli_bench --benchmark_counters_tabular=true
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace norvalis {
namespace {

const std::string kCli = NORVALIS_CLI;

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// 50 MB of hexadecimal text: 700,000 simulated frames, made once under TMPDIR (kept, so the
// same file can be given to another build).
const std::filesystem::path& hexFile()
{
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / "norvalis-cli-bench.hex";
        std::error_code missing;
        if (std::filesystem::file_size(path, missing) == 0 || missing)
            run(kCli + " simulate --count 700000 --rate max | xxd -p > " + path.string());
        return path;
    }();
    return file;
}

void BM_DecodeHex50MB(benchmark::State& state)
{
    const std::string file = hexFile().string();
    bench::SideBySide figures;
    for (auto _ : state) {
        bool ok = true;
        figures.addProject(bench::SideBySide::millisecondsOf([&] { ok = run(kCli + " decode --hex " + file + " > /dev/null"); }));
        figures.addFloor(bench::SideBySide::millisecondsOf([&] { ok = ok && run("xxd -r -p " + file + " > /dev/null"); }));
        if (!ok)
            state.SkipWithError("a command failed");
    }
    figures.report(state);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(hexFile()));
}
BENCHMARK(BM_DecodeHex50MB)->Iterations(3)->Unit(benchmark::kMillisecond);

// Four copies of the 50 MB file, made once beside it.
const std::filesystem::path& hexFile200MB()
{
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / "norvalis-cli-bench-200MB.hex";
        std::error_code missing;
        if (std::filesystem::file_size(path, missing) != 4 * std::filesystem::file_size(hexFile()) || missing) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (int copy = 0; copy < 4; ++copy)
                out << std::ifstream(hexFile(), std::ios::binary).rdbuf();
        }
        return path;
    }();
    return file;
}

// The peak resident memory of `argv` in KiB, its output dropped; 0 when it failed.
double peakKilobytes(std::vector<std::string> argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return static_cast<double>(usage.ru_maxrss);
}

void BM_DecodeHexPeakMemory(benchmark::State& state)
{
    const std::string file50 = hexFile().string();
    const std::string file200 = hexFile200MB().string();
    for (auto _ : state) {
        const double peak50 = peakKilobytes({kCli, "decode", "--hex", file50});
        const double peak200 = peakKilobytes({kCli, "decode", "--hex", file200});
        const double floor200 = peakKilobytes({"xxd", "-r", "-p", file200});
        if (peak50 == 0 || peak200 == 0 || floor200 == 0)
            state.SkipWithError("a command failed");
        state.counters["peak50MB_kB"] = peak50;
        state.counters["peak200MB_kB"] = peak200;
        state.counters["peak_growth"] = peak50 > 0 ? peak200 / peak50 : 0;
        state.counters["xxd200MB_kB"] = floor200;
    }
}
BENCHMARK(BM_DecodeHexPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void simulate(benchmark::State& state, const char* rate, double requestedMs)
{
    bench::SideBySide figures;
    for (auto _ : state) {
        const double ms = bench::SideBySide::millisecondsOf([&] {
            if (!run(kCli + " simulate --count 100000 --rate " + rate + " > /dev/null"))
                state.SkipWithError("simulate failed");
        });
        figures.addProject(ms);
        figures.addFloor(requestedMs);
        state.counters["frames/s"] = 100000.0 / (ms / 1000.0);
    }
    figures.report(state);
}

void BM_Simulate100kAt100kPerSecond(benchmark::State& state)
{
    simulate(state, "100000", 1000.0);
}
BENCHMARK(BM_Simulate100kAt100kPerSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

// No floor to compare with: the ratio against the 1 s of the paced run shows the headroom.
void BM_Simulate100kAtMax(benchmark::State& state)
{
    simulate(state, "max", 1000.0);
}
BENCHMARK(BM_Simulate100kAtMax)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

BENCHMARK_MAIN();
