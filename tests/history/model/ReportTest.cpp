// The report text against golden files, the CSV bytes read back by iconv, and the report read
// from a real database.
#include "history/model/CsvExport.h"
#include "history/model/ExportFormat.h"
#include "history/model/RecordReport.h"
#include "history/model/ReportTableLayout.h"
#include "live/model/SessionTableLayout.h"
#include "storage/ServiceDao.h"
#include "tests/history/model/ReportFixtures.h"
#include "tests/cli/CommandRun.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/TempDocuments.h"

#include <QDateTime>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

struct GoldenCase {
    const char* file;
    std::optional<RecordData> record;
    std::vector<MeasureData> measures;
};

std::vector<GoldenCase> goldenCases()
{
    return {
        {"report_two_measures.txt", ReportFixtures::plantRoom(), {ReportFixtures::earth(), ReportFixtures::rcd()}},
        {"report_no_measures.txt", ReportFixtures::emptyForm(), {}},
        {"report_unknown_record.txt", std::nullopt, {}},
        {"report_special_values.txt", ReportFixtures::special(), {ReportFixtures::specialMeasure()}},
    };
}

TEST(RecordReportTest, TextEqualsGoldenFile)
{
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.file);
        const RecordReport report(c.record, c.measures);
        EXPECT_EQ(report.text(), ReportFixtures::golden(c.file));
        // The three header lines are the parts the PDF draws.
        const std::string header = c.record ? report.RecordTitle() + report.RecordContent() : std::string();
        EXPECT_EQ(report.text().rfind(header + report.MeasureTitle(), 0), 0u);
        EXPECT_EQ(report.RecordContent().empty(), !c.record);
    }
}

TEST(RecordReportTest, MeasurementLinesBeginWithTheirDataId)
{
    const RecordReport report(ReportFixtures::plantRoom(), {ReportFixtures::earth(), ReportFixtures::rcd()});
    const std::string& text = report.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    const std::string tail = text.substr(text.find(report.MeasureTitle()) + report.MeasureTitle().size());
    EXPECT_EQ(tail.rfind("7     S_1", 0), 0u) << tail;
    EXPECT_NE(tail.find("\n9     S_2"), std::string::npos) << tail;
}

// The CSV file read back by a converter nobody here wrote gives the report text exactly.
TEST(CsvExportTest, IconvReadsBackTheReportText)
{
    TempDocuments documents;
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.file);
        const RecordReport report(c.record, c.measures);
        const auto path = ExportFormat::csv().pathIn(documents.folder(), "20140512102030");
        ASSERT_TRUE(CsvExport::write(path, report.text()));
        const CommandRun iconv = CommandRun::run("iconv -f UTF-16 -t UTF-8 " + CommandRun::quote(path.string()));
        ASSERT_EQ(iconv.exitCode, 0) << iconv.err;
        EXPECT_EQ(iconv.out, report.text());
        std::ifstream in(path, std::ios::binary);
        char mark[4] = {};
        in.read(mark, 4);
        EXPECT_EQ(std::string(mark, 4), std::string("\xFF\xFE" "N\0", 4)) << "byte-order mark, then little-endian units";
    }
}

TEST(CsvExportTest, BytesAreLittleEndianUnitsAfterTheMark)
{
    // "A", "Ω" (U+03A9) and a character outside the basic plane (a surrogate pair).
    EXPECT_EQ(CsvExport::bytes("AΩ😀"), std::string("\xFF\xFE" "A\0" "\xA9\x03" "\x3D\xD8\x00\xDE", 10));
    EXPECT_EQ(CsvExport::bytes(""), "\xFF\xFE");
}

TEST(CsvExportTest, ExportTimeNamesTheFile)
{
    const QDateTime time(QDate(2014, 5, 2), QTime(9, 5, 7));
    EXPECT_EQ(CsvExport::exportTime(time), "20140502090507");
    EXPECT_EQ(CsvExport::exportTime(QDateTime(QDate(2014, 12, 31), QTime(23, 59, 59))), "20141231235959");
    EXPECT_EQ(ExportFormat::csv().pathIn("/docs", "20140502090507").string(), "/docs/20140502090507.csv");
    EXPECT_EQ(CsvExport::getExportTime().size(), 14u);
}

// Rows stored with the ids the golden file shows, read back the way the screen and the CLI do.
TEST(RecordReportTest, LoadsTheRecordAndItsMeasurementsFromTheDatabase)
{
    TempDocuments documents;
    {
        ServiceDao dao;
        ASSERT_EQ(dao.addRecordForm(ReportFixtures::plantRoom()), 1);
        ASSERT_EQ(dao.addRecordForm(ReportFixtures::emptyForm()), 2);
    }
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("UPDATE recordfrom SET dataId = 4 WHERE dataId = 1")) << peer.error();
    // Ids 7 and 9, another record's measurement between them, inserted out of order.
    ASSERT_TRUE(peer.exec("INSERT INTO measurefrom VALUES (9, 4, 'S_2', 'RCD', 'x1 0° 30mA AC', '18.4ms', "
                          "'2014-05-12 10:21:05', ' ', 'Plant room 2')"))
        << peer.error();
    ASSERT_TRUE(peer.exec("INSERT INTO measurefrom VALUES (8, 2, 'S_1', 'VOLT', '', '230V', '2014-05-12 10:20:59', ' ', ' ')"));
    ASSERT_TRUE(peer.exec("INSERT INTO measurefrom VALUES (7, 4, 'S_1', 'EARTH', '2P', '1.52Ω', "
                          "'2014-05-12 10:20:30', ' ', 'Plant room 2')"));

    ServiceDao dao;
    const RecordReport report = RecordReport::load(dao, 4);
    EXPECT_EQ(report.text(), ReportFixtures::golden("report_two_measures.txt"));
    ASSERT_EQ(report.measures().size(), 2u);
    EXPECT_EQ(report.measures()[0].dataId(), 7);
    EXPECT_EQ(RecordReport::load(dao, 99).text(), ReportFixtures::golden("report_unknown_record.txt"));
}

class ReportTableLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "history_model_tests";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QGuiApplication(argc, argv);
        }
    }
};

TEST_F(ReportTableLayoutTest, RowHeightFollowsTheLongerTextUpTo400)
{
    ReportTableLayout layout;
    const std::string parameters40(40, 'm');
    const std::string result10 = "0.35Ω 657A";
    const float parametersHeight = ReportTableLayout::measure(parameters40);
    EXPECT_GT(parametersHeight, 20.0f);
    EXPECT_EQ(layout.getCellHeight(parameters40, result10), parametersHeight);
    EXPECT_EQ(layout.getCellHeight(result10, parameters40), parametersHeight);
    EXPECT_EQ(layout.getCellHeight("2P", "1.52Ω"), 20.0f);
    EXPECT_EQ(layout.getCellHeight("", ""), 20.0f);
    // Equal lengths measure the result; "Ω" is one character, not two bytes.
    const std::string wide(12, 'W');
    const std::string narrow(12, 'i');
    EXPECT_EQ(layout.getCellHeight(narrow, wide), ReportTableLayout::measure(wide));
    EXPECT_EQ(layout.getCellHeight(std::string(11, 'W') + "Ω", narrow), ReportTableLayout::measure(narrow));
    // A text too long for the live table's cap of 300 reaches 400 here, and no further.
    const std::string huge(4000, 'm');
    EXPECT_EQ(SessionTableLayout::getCellHeight("", huge), 300.0f);
    EXPECT_EQ(layout.getCellHeight("", huge), 400.0f);
    // A remembered text gives the same height again.
    EXPECT_EQ(layout.getCellHeight(parameters40, ""), parametersHeight);
}

} // namespace
} // namespace norvalis::test
