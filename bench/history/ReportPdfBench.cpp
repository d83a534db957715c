// The PDF report of a record with 1,000 measurements, written to a temporary folder, beside a
// floor timed in the same run: the report of a record without measurements (the fixed cost of
// a document: page, fonts, file). The multi-page test report of the same 1,000 readings is
// timed beside the one-page PDF of them, in the same run.
//   norvalis_history_pdf_bench --benchmark_counters_tabular=true
#include "history/model/ReportPdf.h"
#include "history/model/TestReport.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMeasurements = 1000;

ReportPdf reportOf(int measurements)
{
    ReportPdf pdf;
    pdf.recordTitle = QStringLiteral("Name          Company          Address          Operator          Date          "
                                     "Serial_Number          Samples\n");
    pdf.recordContent = QStringLiteral("Plant 4     Corvella Electric     Corvella 3     Olvan     2014-05-12 10:11:12     "
                                       "12     1000\n");
    pdf.measureTitle = QStringLiteral("NO          Data Name          Function          Parameters          Result          "
                                      "Date Time\n");
    for (int i = 1; i <= measurements; ++i) {
        QString row = QString::number(i) + QStringLiteral("     S_%1     LOOP     L-PE 230V     0.42Ω 547A     "
                                                          "2014-05-12 10:11:12").arg(i);
        if (i % 10 == 0)
            row += QString(120, QLatin1Char('x')); // every tenth row runs onto a second line
        pdf.rows.push_back(row);
    }
    return pdf;
}

double millisecondsToWrite(const ReportPdf& pdf, const std::filesystem::path& path)
{
    const Clock::time_point start = Clock::now();
    const bool written = pdf.write(path);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return written ? ms : -1;
}

void BM_ReportPdf(benchmark::State& state)
{
    test::TemporaryFolder folder;
    const ReportPdf full = reportOf(kMeasurements);
    const ReportPdf empty = reportOf(0);
    double fullMs = 0;
    double floorMs = 0;
    for (auto _ : state) {
        floorMs += millisecondsToWrite(empty, folder.path() / "floor.pdf");
        fullMs += millisecondsToWrite(full, folder.path() / "report.pdf");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pdf_1000_ms"] = fullMs / n;
    state.counters["floor_empty_ms"] = floorMs / n;
    state.counters["ratio"] = fullMs / floorMs;
}
BENCHMARK(BM_ReportPdf)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same 1,000 readings as a record: a verdict stored with six in seven, a comment on every
// third, every tenth with a long parameters text.
TestReport testReportOf(int measurements)
{
    RecordData record;
    record.setRecordId(1);
    record.setProjectName("Plant 4");
    record.setCompany("Corvella Electric");
    record.setOperators("Olvan");
    record.setAddres("Corvella 3");
    record.setStartTime("2014-05-12 10:11:12");
    record.setSerial("QV-7310-0042");
    std::vector<MeasureData> measures;
    std::map<std::int64_t, CaptureVerdict> verdicts;
    for (int i = 1; i <= measurements; ++i) {
        MeasureData m;
        m.setDataId(i);
        m.setRecordId(1);
        m.setDataName("S_" + std::to_string(i));
        m.setFunction("LOOP");
        m.setParameters("L-PE 230V" + (i % 10 == 0 ? std::string(120, 'x') : std::string()));
        m.setResult("0.42Ω 547A");
        m.setDateTime("2014-05-12 10:11:12");
        m.setComments(i % 3 == 0 ? "kitchen ring, socket " + std::to_string(i) : " ");
        measures.push_back(m);
        if (i % 7 != 0)
            verdicts[i] = CaptureVerdict{i, i % 11 ? "pass" : "fail", "0.42", "Ω", "≤ 1.09 Ω",
                                         "Zs ≤ 1.09 Ω (B32, 80 % of 1.37 Ω)", "", "protectiveDevice=B32"};
    }
    return TestReport(record, measures, verdicts);
}

void BM_TestReport(benchmark::State& state)
{
    test::TemporaryFolder folder;
    const TestReport report = testReportOf(kMeasurements);
    const ReportPdf onePage = reportOf(kMeasurements);
    double reportMs = 0;
    double onePageMs = 0;
    for (auto _ : state) {
        onePageMs += millisecondsToWrite(onePage, folder.path() / "one-page.pdf");
        const Clock::time_point start = Clock::now();
        if (!report.write(folder.path() / "test-report.pdf"))
            state.SkipWithError("the test report was not written");
        reportMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["report_1000_ms"] = reportMs / n;
    state.counters["one_page_1000_ms"] = onePageMs / n;
    state.counters["ratio"] = reportMs / onePageMs;
}
BENCHMARK(BM_TestReport)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
