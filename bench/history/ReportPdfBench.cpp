// The PDF report of a record with 1,000 measurements, written to a temporary folder, beside a
// floor timed in the same run: the report of a record without measurements (the fixed cost of
// a document: page, fonts, file).
//   norvalis_history_pdf_bench --benchmark_counters_tabular=true
#include "history/model/ReportPdf.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>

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
