// norvalis-cli records / measurements on a database of 1,000,000 measurements (all of record 1)
// and 100,000 records, each run as its own process with stdout on a pipe: the time to the first
// output line, the time to the last, and the process's peak resident memory. Floor: the sqlite3
// program printing the same query as JSON (sqlite3 -json) on the same file in the same iteration.
//   norvalis_cli_bench --benchmark_filter=List --benchmark_counters_tabular=true
// NORVALIS_BENCH_PROGRAM=PATH runs another build's norvalis-cli (to compare before and after).
#include "bench/SideBySide.h"
#include "storage/ServiceDao.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace norvalis {
namespace {

constexpr int kMeasurements = 1000000;
constexpr int kRecords = 100000;

// The folder of the database, made once under TMPDIR and kept for later runs.
const std::filesystem::path& documents()
{
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "norvalis-cli-bench-1M";
        const auto file = path / ServiceDao::kFileName;
        if (std::filesystem::exists(file))
            return path;
        std::filesystem::create_directories(path);
        { ServiceDao tables(file); } // the tables and index exactly as the application makes them
        const std::string fill =
            "sqlite3 " + file.string() + " \"BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kMeasurements) + ") "
            "INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, comments, recordName) "
            "SELECT 1, 'S_' || i, 'LOOP', '230V 50Hz', '0.42Ω', '2014-05-12 10:11:12', '', 'Plant A' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRecords) + ") "
            "INSERT INTO recordfrom (company, operators, addres, startTime, endTime, dates, samples, serial, projectname) "
            "SELECT 'Corvella Works', 'Olvan', 'Corvella 3', '2014-05-12 10:11:12', '2014-05-12', '10:11:12', 10, '12', "
            "'Plant ' || i FROM n;COMMIT;\"";
        if (std::system(fill.c_str()) != 0)
            std::filesystem::remove(file);
        return path;
    }();
    return folder;
}

struct Listing {
    double firstLineMs = 0;
    double lastLineMs = 0;
    double peakKilobytes = 0;
    bool ok = false;
};

// Runs `argv` with stdout on a pipe (stderr to /dev/null) and reads all it prints.
Listing runListing(const std::vector<std::string>& argv)
{
    Listing listing;
    int out[2];
    if (pipe(out) != 0)
        return listing;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    const auto since = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    char buffer[65536];
    bool seenLine = false;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        if (!seenLine && std::string_view(buffer, static_cast<size_t>(n)).find('\n') != std::string_view::npos) {
            listing.firstLineMs = since();
            seenLine = true;
        }
    }
    listing.lastLineMs = since();
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        listing.peakKilobytes = static_cast<double>(usage.ru_maxrss);
        listing.ok = seenLine && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return listing;
}

void listing(benchmark::State& state, const std::vector<std::string>& command, const std::string& floorQuery)
{
    const std::filesystem::path folder = documents();
    std::vector<std::string> project = command;
    const char* program = std::getenv("NORVALIS_BENCH_PROGRAM");
    project.insert(project.begin(), program && *program ? program : NORVALIS_CLI);
    project.insert(project.end(), {"--documents", folder.string()});
    const std::vector<std::string> floor = {"sqlite3", "-json", (folder / ServiceDao::kFileName).string(), floorQuery};
    bench::SideBySide first;
    bench::SideBySide last;
    std::vector<double> peak;
    std::vector<double> floorPeak;
    for (auto _ : state) {
        const Listing ours = runListing(project);
        const Listing raw = runListing(floor);
        if (!ours.ok || !raw.ok)
            state.SkipWithError("a listing failed");
        first.addProject(ours.firstLineMs);
        first.addFloor(raw.firstLineMs);
        last.addProject(ours.lastLineMs);
        last.addFloor(raw.lastLineMs);
        peak.push_back(ours.peakKilobytes);
        floorPeak.push_back(raw.peakKilobytes);
    }
    first.report(state, "first_");
    last.report(state, "last_");
    const double peakKilobytes = bench::SideBySide::median(peak);
    const double floorKilobytes = bench::SideBySide::median(floorPeak);
    state.counters["peak_kB"] = peakKilobytes;
    state.counters["peak_floor_kB"] = floorKilobytes;
    state.counters["peak_ratio"] = floorKilobytes > 0 ? peakKilobytes / floorKilobytes : 0;
}

void BM_ListRecords100k(benchmark::State& state)
{
    listing(state, {"records"}, "SELECT * FROM recordfrom ORDER BY dataId");
}
BENCHMARK(BM_ListRecords100k)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ListMeasurements1M(benchmark::State& state)
{
    listing(state, {"measurements", "1"}, "SELECT * FROM measurefrom WHERE recordId = 1 ORDER BY dataId");
}
BENCHMARK(BM_ListMeasurements1M)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis
