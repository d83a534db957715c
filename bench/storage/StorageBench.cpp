// The database work of the screens: one capture, the record list, a report's measurements, and
// the save form attaching a session's measurements in one transaction.
#include "bench/SideBySide.h"
#include "storage/ServiceDao.h"
#include "tests/storage/SampleData.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>

namespace norvalis {
namespace {

// A fresh database file in its own temporary folder (on the disk, as the user's would be).
class BenchDatabase {
public:
    BenchDatabase()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        dao = std::make_unique<ServiceDao>(folder_ / ServiceDao::kFileName);
    }
    ~BenchDatabase()
    {
        dao.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::unique_ptr<ServiceDao> dao;

private:
    std::filesystem::path folder_;
};

MeasureData capture(int number)
{
    return test::SampleData::capture(number);
}

RecordData session(int number)
{
    return test::SampleData::record("Project " + std::to_string(number), 12);
}

// The live screen's capture: one insert, committed and synced on its own.
void BM_CaptureInsert(benchmark::State& state)
{
    BenchDatabase db;
    int number = 0;
    for (auto _ : state)
        if (db.dao->addMeasureForm(capture(++number)) == 0)
            state.SkipWithError("insert failed");
}
BENCHMARK(BM_CaptureInsert)->Unit(benchmark::kMillisecond);

void BM_FindRecordForm10k(benchmark::State& state)
{
    BenchDatabase db;
    db.dao->beginTransaction();
    for (int i = 0; i < 10000; ++i)
        db.dao->addRecordForm(session(i));
    db.dao->commit();
    for (auto _ : state)
        if (db.dao->findRecordForm().size() != 10000)
            state.SkipWithError("wrong row count");
}
BENCHMARK(BM_FindRecordForm10k)->Unit(benchmark::kMillisecond);

void BM_FindMeasureofId10k(benchmark::State& state)
{
    BenchDatabase db;
    db.dao->beginTransaction();
    const int recordId = db.dao->addRecordForm(session(1));
    for (int i = 0; i < 10000; ++i) {
        MeasureData measure = capture(i);
        measure.setRecordId(recordId);
        measure.setRecordName("Project 1");
        db.dao->addMeasureForm(measure);
    }
    db.dao->commit();
    for (auto _ : state)
        if (db.dao->findMeasureofId(recordId).size() != 10000)
            state.SkipWithError("wrong row count");
}
BENCHMARK(BM_FindMeasureofId10k)->Unit(benchmark::kMillisecond);

constexpr const char* kFillMillion =
    "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 999999) "
    "INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, comments, recordName) "
    "SELECT x / 12 + 1, 'S_' || x, 'RCD', 'x1 30mA AC', '21.4 ms', '2026-12-18 10:00:00', '', 'Project' FROM n";

// Reads every column of the record's rows on a plain connection; the number of rows.
std::size_t rawMeasuresOf(sqlite3* raw, std::int64_t recordId)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT * FROM measurefrom WHERE recordId = ? ORDER BY dataId", -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, recordId);
    std::size_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

// One record's measurements among 1,000,000 rows (12 to a record, as a session holds).
// Floor: the same query on a plain sqlite3 connection to a second file of the same rows that
// has an index on recordId, every column read.
void BM_FindMeasureofIdIn1M(benchmark::State& state)
{
    BenchDatabase db;
    BenchDatabase floorDb;
    sqlite3* raw = nullptr;
    sqlite3* floor = nullptr;
    sqlite3_open(db.dao->file().c_str(), &raw);
    sqlite3_open(floorDb.dao->file().c_str(), &floor);
    const bool filled = sqlite3_exec(raw, kFillMillion, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(floor, "DROP INDEX IF EXISTS measurefrom_recordId", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(floor, kFillMillion, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(floor, "CREATE INDEX floor_recordId ON measurefrom (recordId)", nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_close(raw);
    if (!filled)
        state.SkipWithError(sqlite3_errmsg(floor));
    bench::SideBySide figures;
    std::int64_t recordId = 1;
    for (auto _ : state) {
        recordId = recordId * 7919 % 83333 + 1;
        std::size_t found = 0;
        figures.addProject(bench::SideBySide::millisecondsOf([&] { found = db.dao->findMeasureofId(recordId).size(); }));
        std::size_t floorFound = 0;
        figures.addFloor(bench::SideBySide::millisecondsOf([&] { floorFound = rawMeasuresOf(floor, recordId); }));
        if (found != 12 || floorFound != 12)
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(floor);
    figures.report(state);
}
BENCHMARK(BM_FindMeasureofIdIn1M)->Unit(benchmark::kMillisecond)->Iterations(200);

// The save form: a record, then every unsaved measurement attached to it, as one unit.
void BM_SaveRecordAttaching1000(benchmark::State& state)
{
    BenchDatabase db;
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db.dao->beginTransaction();
        for (int i = 0; i < 1000; ++i)
            db.dao->addMeasureForm(capture(i));
        db.dao->commit();
        const std::vector<MeasureData> unsaved = db.dao->findMeasureForm(false);
        state.ResumeTiming();

        const RecordData record = session(++number);
        bool ok = db.dao->beginTransaction();
        const int recordId = db.dao->addRecordForm(record);
        for (const MeasureData& measure : unsaved)
            ok = ok && db.dao->updateMeasureForm(record.projectName(), recordId, measure.dataId());
        ok = ok && db.dao->commit();
        if (!ok || unsaved.size() != 1000)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveRecordAttaching1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

BENCHMARK_MAIN();
