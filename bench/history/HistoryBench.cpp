// The history screens on a real database in a temporary documents folder, off-screen. Each
// figure stands beside a floor timed in the same iteration, and their ratio:
// - Opening the report of a record with 10,000 measurements (read, rows, report text, the
//   row heights of the whole table); floor: reading the same measurements. Once with a
//   session's few parameter texts, once with every text distinct (each row laid out).
// - Rebuilding the record list of 10,000 records; floor: reading the same records.
//   Both reads also beside the plain sqlite3 read of the same rows (sqlite_floor_ms, a
//   statement stepped with every column copied out; dao_per_sqlite: the data-access object's
//   own cost over the library's).
// - Saving the form with 1,000 unsaved measurements attached; floor: storing one row, a single
//   synced commit.
//   norvalis_history_bench --benchmark_counters_tabular=true
#include "bench/support/ScreenRig.h"
#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/RightSideBarViewController.h"
#include "history/SaveDataViewController.h"
#include "platform/DocumentsFolder.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Table.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "resources/Resources.h"
#include "storage/ServiceDao.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace norvalis {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh documents folder (on the disk, as the user's would be) and the window.
class Rig {
public:
    Rig()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        DocumentsFolder::setOverride(folder_);
        dao = std::make_unique<ServiceDao>();
        root = new ui::Screen;
        ui::Window::instance().setRootScreen(root);
        ui::Window::instance().makeKeyAndVisible();
    }
    ~Rig()
    {
        dao.reset();
        ui::Window::shutdown();
        DocumentsFolder::setOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Captures as a session gives them: a few functions and settings, each reading its own.
    MeasureData capture(int number, bool distinct = false) const
    {
        static const char* const functions[][2] = {
            {"INSULATION", "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ"},
            {"INSULATION", "Terminal voltage=250,Beeper=ON,Lock=OFF,Reference=1.0MΩ"},
            {"LOOP/PFC", "L-N,Range=20Ω"},
            {"RCD", "x1 0° 30mA AC"},
            {"RCD", "x5 180° 30mA AC"},
            {"LOW OHM", "Zero=ON,Beeper=OFF"},
            {"V", "L-N"},
            {"RE", "2P"},
        };
        const auto& function = functions[number % 8];
        MeasureData measure;
        measure.setDataName("S_" + std::to_string(number));
        measure.setFunction(function[0]);
        measure.setParameters(std::string(function[1]) + (distinct ? "," + std::to_string(number) : ""));
        measure.setResult(std::to_string(number % 997) + "." + std::to_string(number % 10) + "MΩ,512V");
        measure.setDateTime("2014-05-12 10:20:30");
        measure.setComments(" ");
        return measure;
    }
    void storeUnsaved(int count)
    {
        dao->beginTransaction();
        for (int i = 1; i <= count; ++i)
            dao->addMeasureForm(capture(i));
        dao->commit();
    }
    RecordData record(int number) const
    {
        RecordData red;
        red.setProjectName("Project " + std::to_string(number));
        red.setCompany("Tarsel");
        red.setStartTime("2014-05-12 10:20:30");
        red.setEndTime("2014-05-12 ");
        red.setDates("10:20:30");
        red.setSamples(12);
        return red;
    }

    std::unique_ptr<ServiceDao> dao;
    ui::Screen* root = nullptr;

private:
    std::filesystem::path folder_;
};

void report(benchmark::State& state, double total, double floor)
{
    state.counters["ms"] = total / double(state.iterations());
    state.counters["floor_ms"] = floor / double(state.iterations());
    state.counters["ratio"] = total / floor;
}

// The same rows straight from the library: one statement on the documents' database, every
// column of every row copied into a string.
double plainSqliteMs(const std::string& query, int id)
{
    sqlite3* db = nullptr;
    const std::string file = (DocumentsFolder::path() / ServiceDao::kFileName).string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    sqlite3_stmt* statement = nullptr;
    std::size_t characters = 0;
    const double ms = millisecondsOf([&] {
        sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
        if (id != 0)
            sqlite3_bind_int(statement, 1, id);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                const std::string copy = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
                characters += copy.size();
            }
        }
        sqlite3_finalize(statement);
    });
    benchmark::DoNotOptimize(characters);
    sqlite3_close(db);
    return ms;
}

void reportSqlite(benchmark::State& state, double floor, double sqlite)
{
    state.counters["sqlite_floor_ms"] = sqlite / double(state.iterations());
    state.counters["dao_per_sqlite"] = sqlite > 0 ? floor / sqlite : 0;
}

// Worst case `distinct`: no two rows share a parameters text, so every row is laid out.
void openReport(benchmark::State& state, bool distinct)
{
    Rig rig;
    rig.dao->beginTransaction();
    const int recordId = rig.dao->addRecordForm(rig.record(1));
    for (int i = 1; i <= 10000; ++i) {
        MeasureData measure = rig.capture(i, distinct);
        measure.setRecordId(recordId);
        measure.setRecordName("Project 1");
        rig.dao->addMeasureForm(measure);
    }
    rig.dao->commit();
    selectedRecordId = recordId;
    double total = 0;
    double floor = 0;
    double sqlite = 0;
    for (auto _ : state) {
        floor += millisecondsOf([&] { benchmark::DoNotOptimize(rig.dao->findMeasureofId(recordId)); });
        sqlite += plainSqliteMs("SELECT * FROM measurefrom WHERE recordId = ? ORDER BY dataId", recordId);
        auto* screen = new HistoryViewController;
        const double ms = millisecondsOf([&] { rig.root->presentModal(screen, false); });
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        if (screen->tableView()->numberOfRows() != 10000)
            state.SkipWithError("the report is not complete");
        rig.root->dismissModal(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    report(state, total, floor);
    reportSqlite(state, floor, sqlite);
}

void BM_OpenReport10000(benchmark::State& state)
{
    openReport(state, false);
}
BENCHMARK(BM_OpenReport10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenReport10000AllTextsDistinct(benchmark::State& state)
{
    openReport(state, true);
}
BENCHMARK(BM_OpenReport10000AllTextsDistinct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RebuildRecordList10000(benchmark::State& state)
{
    Rig rig;
    rig.dao->beginTransaction();
    for (int i = 1; i <= 10000; ++i)
        rig.dao->addRecordForm(rig.record(i));
    rig.dao->commit();
    auto* list = new RightSideBarViewController;
    rig.root->addChildScreen(list);
    list->loadViewIfNeeded();
    double total = 0;
    double floor = 0;
    double sqlite = 0;
    for (auto _ : state) {
        floor += millisecondsOf([&] { benchmark::DoNotOptimize(rig.dao->findRecordForm()); });
        sqlite += plainSqliteMs("SELECT * FROM recordfrom ORDER BY dataId", 0);
        const double ms = millisecondsOf([] { NotificationCenter::defaultCenter().postNotificationName("NSRecordData"); });
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        if (list->tableView()->numberOfRows() != 10000)
            state.SkipWithError("the list is not complete");
    }
    report(state, total, floor);
    reportSqlite(state, floor, sqlite);
}
BENCHMARK(BM_RebuildRecordList10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveForm1000(benchmark::State& state)
{
    Rig rig;
    double total = 0;
    double floor = 0;
    int number = 0;
    for (auto _ : state) {
        rig.storeUnsaved(1000);
        auto* form = new SaveDataViewController;
        rig.root->presentModal(form, false);
        floor += millisecondsOf([&] { rig.dao->addRecordForm(rig.record(++number)); });
        const double ms = millisecondsOf([&] { form->saveButton()->click(); });
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        if (!rig.dao->findMeasureForm(false).empty() || rig.root->presentedScreen())
            state.SkipWithError("the save did not complete");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    report(state, total, floor);
}
BENCHMARK(BM_SaveForm1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    norvalis::ui::ViewAnimation::setEnabled(false);
    return norvalis::bench::runScreenBenchmarks(argc, argv);
}
