// norvalis-cli as its users run it, each figure beside a floor run in the same iteration:
// - decode --hex of a 50 MB hexadecimal file to JSON Lines; floor: `xxd -r -p` of the same file.
// - simulate --count 100000 at a requested 100,000 frames a second; floor: the time the request
//   itself asks for (1 s), so the ratio is 1 when the rate is kept. And --rate max.
//   norvalis_cli_bench --benchmark_counters_tabular=true
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
