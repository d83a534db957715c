// Pushes to a real PostgreSQL server started for the run, beside a plain COPY of the same rows
// into the same server (tables of the same columns, without the push's checks): one device
// with 1,000 records of 20 measurements, and 50 devices at once with 200 records each.
#include "bench/SideBySide.h"
#include "storage/ServiceDao.h"
#include "team/LocalRecords.h"
#include "team/TeamConnection.h"
#include "team/TeamPush.h"
#include "team/TeamUri.h"
#include "tests/team/PostgresServer.h"
#include "tests/team/TeamSample.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace norvalis::bench {
namespace {

constexpr int kMeasures = 20;

// Holds what both benchmarks share: the server, the device databases in a folder under the
// server's own, and the reason when no server started. With a null server the rest was never set
// up, so pushBeside tests it before anything else.
struct Rig {
    std::unique_ptr<test::PostgresServer> server;
    std::filesystem::path folder;
    std::string why;

    Rig()
    {
        server = test::PostgresServer::start(why);
        if (!server)
            return;
        folder = server->folder() / "devices";
        std::filesystem::create_directories(folder);
        // Has to run before the floor tables are created, because those are copied from the
        // norvalis tables. The nonexistent XDG_CONFIG_HOME keeps the user's own configuration out
        // of the run.
        std::system(("env XDG_CONFIG_HOME=/nonexistent " + std::string(NORVALIS_CLI) + " team init --uri '" +
                     server->adminUri() + "' > /dev/null").c_str());
        server->addRole("alice", "alice-pw");
        // libpq takes PGPASSWORD for a connection that names no password. It is set here, before
        // any push thread exists, since setenv must not run beside threads that read the
        // environment.
        setenv("PGPASSWORD", "alice-pw", 1);
        // LIKE with these options copies columns, NOT NULL, defaults and indexes, but no CHECK
        // constraints, foreign keys or triggers. The floor therefore pays for the same index
        // upkeep without the checks.
        server->psql("CREATE SCHEMA floor; CREATE TABLE floor.records (LIKE norvalis.records INCLUDING DEFAULTS "
                     "INCLUDING INDEXES); CREATE TABLE floor.measurements (LIKE norvalis.measurements INCLUDING "
                     "DEFAULTS INCLUDING INDEXES);");
    }

    std::filesystem::path device(int index, int records)
    {
        // The record count is part of the folder name because both benchmarks have a device 0:
        // device0-1000 and device0-200 must stay separate databases.
        const std::filesystem::path file = folder / ("device" + std::to_string(index) + "-" + std::to_string(records)) /
                                           ServiceDao::kFileName;
        if (!std::filesystem::exists(file)) {
            std::filesystem::create_directories(file.parent_path());
            test::TeamSample::fill(file, records, kMeasures, "D" + std::to_string(index) + "-");
        }
        return file;
    }

    // The server and the devices' records of what was sent, emptied for the next round.
    void clear(const std::vector<std::filesystem::path>& devices)
    {
        server->psql("TRUNCATE norvalis.measurements, norvalis.records, floor.measurements, floor.records");
        for (const std::filesystem::path& file : devices) {
            ServiceDao dao(file);
            // With this table left in place, the next round would find its records already noted
            // as sent. IF EXISTS covers the first round, before any push.
            dao.execSql("DROP TABLE IF EXISTS teampushed");
        }
    }
};

Rig& rig()
{
    // Built on first use and then kept, so one server serves both benchmarks.
    static Rig instance;
    return instance;
}

// The floor: the same rows staged once, then COPY into the floor tables over one connection.
double copyOf(const std::vector<std::filesystem::path>& devices)
{
    std::string records;
    std::string measures;
    for (const std::filesystem::path& file : devices) {
        ServiceDao dao(file, ServiceDao::Access::ReadOnly);
        LocalRecords local;
        std::string problem;
        LocalRecords::read(dao, false, local, &problem);
        // Rows of every device are appended to the same two texts, so the floor is two COPY
        // commands however many devices there are.
        for (const LocalRecord& record : local.records)
            TeamPush::stage(record, "floor", records, measures);
    }
    std::string problem;
    const std::unique_ptr<TeamConnection> connection =
        TeamConnection::open(TeamUri::parse(rig().server->adminUri()), &problem);
    // Only the two COPY commands are timed. Reading the databases, staging the rows and opening
    // the connection are done by now, whereas pushOf has its database opening and the whole of
    // TeamPush::run inside the clock.
    return SideBySide::millisecondsOf([&] {
        connection->copyIn("COPY floor.records (global_id, local_id, device, project_name, company, operators, addres, "
                           "start_time, end_time, dates, samples, serial, content_hash) FROM STDIN",
                           records);
        connection->copyIn("COPY floor.measurements (global_id, data_id, record_id, data_name, function, parameters, "
                           "result, date_time, comments, record_name, frame, received_at, verdict) FROM STDIN",
                           measures);
    });
}

// Every device pushing at once, each on its own thread and connection.
double pushOf(const std::vector<std::filesystem::path>& devices)
{
    // Over the Unix socket as the floor, so both pay the same for the way in.
    const TeamUri uri = TeamUri::parse(rig().server->socketUri("alice"));
    return SideBySide::millisecondsOf([&] {
        std::vector<std::thread> threads;
        // Each thread has its own copy of the path and shares the URI by reference, which holds
        // because all threads are joined before this function returns.
        for (const std::filesystem::path& file : devices)
            threads.emplace_back([&uri, file] {
                ServiceDao dao(file);
                const TeamPush::Result result = TeamPush::run(dao, uri);
                // A failed push does not stop the round; the rows it leaves out make the counts in
                // pushBeside fall short, and "exact" becomes 0.
                if (!result.problem.empty())
                    std::fprintf(stderr, "push failed: %s\n", result.problem.c_str());
            });
        // Joining inside the timed part makes the figure the time until the slowest device is
        // done.
        for (std::thread& thread : threads)
            thread.join();
    });
}

void pushBeside(benchmark::State& state, int deviceCount, int records)
{
    if (!rig().server) {
        state.SkipWithError(rig().why.c_str());
        return;
    }
    std::vector<std::filesystem::path> devices;
    for (int i = 0; i < deviceCount; ++i)
        devices.push_back(rig().device(i, records));
    SideBySide figures;
    std::vector<double> pushes;
    std::vector<double> copies;
    const long long total = static_cast<long long>(deviceCount) * records;
    bool exact = true;
    for (auto _ : state) {
        // Clearing comes first so that COPY and push both start from empty tables in each round.
        // The benchmark's own time covers this whole loop body, so the separate figures are the
        // ones to compare.
        rig().clear(devices);
        copies.push_back(copyOf(devices));
        pushes.push_back(pushOf(devices));
        figures.addFloor(copies.back());
        figures.addProject(pushes.back());
        // Total and distinct counts together rule out both missing and doubled rows: 50 devices
        // with 200 records must give 10,000 records and 200,000 measurements. One bad round keeps
        // the flag false for the rest.
        exact = exact && rig().server->count("SELECT count(*) FROM norvalis.records") == total &&
                rig().server->count("SELECT count(DISTINCT global_id) FROM norvalis.records") == total &&
                rig().server->count("SELECT count(*) FROM norvalis.measurements") == total * kMeasures &&
                rig().server->count("SELECT count(*) FROM (SELECT DISTINCT global_id, data_id FROM "
                                    "norvalis.measurements) d") == total * kMeasures;
    }
    figures.report(state, "push_");
    state.counters["records"] = static_cast<double>(total);
    // The medians are in milliseconds, hence the division: 10,000 records in a median of 2,000 ms
    // are 5,000 per second.
    state.counters["push_records_per_s"] = total / (SideBySide::median(pushes) / 1000.0);
    state.counters["copy_records_per_s"] = total / (SideBySide::median(copies) / 1000.0);
    state.counters["exact"] = exact ? 1 : 0;
}

void BM_OneDevice1000Records(benchmark::State& state)
{
    pushBeside(state, 1, 1000);
}
// A fixed count of three rounds keeps the library from choosing its own, and gives the medians
// three values.
BENCHMARK(BM_OneDevice1000Records)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FiftyDevicesAtOnce(benchmark::State& state)
{
    pushBeside(state, 50, 200);
}
BENCHMARK(BM_FiftyDevicesAtOnce)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis::bench

BENCHMARK_MAIN();
