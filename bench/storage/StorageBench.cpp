// The database work of the screens: one capture, the record list, a report's measurements, and
// the save form attaching a session's measurements in one transaction.
#include "storage/ServiceDao.h"
#include "tests/storage/SampleData.h"

#include <benchmark/benchmark.h>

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
