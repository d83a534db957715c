// The record report (its table, title, report text and CSV export) and the measurement detail.
#include "history/HistoryCellViewController.h"
#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/LockedRead.h"

#include "history/model/CsvExport.h"
#include "history/model/RecordReport.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonMenu.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/View.h"
#include "platform/ui/CellEditor.h"
#include "storage/ServiceDao.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/storage/LockingProgram.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/ReadOnlyFile.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include <fstream>
#include <iterator>

namespace norvalis::test {
namespace {

// Opens the record report and the measurement detail over stored records and compares what they
// show with the same data read through ServiceDao, RecordReport and CsvExport. The screens learn
// what to show from selectedRecordId and selectedDataId, so openReport() and openDetail() set
// these before creating a screen and presenting it over a fresh root. Stored rows are altered
// through a second connection, in most tests before the screen opens. The screen size and the
// folder's write permission outlive a single screen, so the fixture's TearDown() puts them back.
std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the folder's own entries, not into subfolders, and in no particular order; the
// extension must be exactly ".csv".
std::vector<std::filesystem::path> csvFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".csv")
            found.push_back(entry.path());
    return found;
}

// Keeps what the report and detail tests have in common: opening either screen directly, without
// going through the record list, and undoing changes that would reach the next test.
class ReportScreenTest : public HistoryScreenTest {
protected:
    // The folder is made writable again before the base class tears down, so that its own work
    // does not meet a read-only folder. The size is reset every time, whether or not a test
    // changed it.
    void TearDown() override
    {
        if (folderReadOnly_)
            setReadOnly(documents.folder(), false);
        ui::MainScreen::setSize(QSizeF(320, 568));
        HistoryScreenTest::TearDown();
    }
    // The selection has to be set before the screen is created and presented, as that is where the
    // report finds its record. EXPECT_EQ is used because an ASSERT returns without a value, which
    // a function returning a reference cannot do.
    HistoryViewController& openReport(std::int64_t recordId)
    {
        root = &showRoot<ui::Screen>();
        showWindow();
        selectedRecordId = recordId;
        auto* report = new HistoryViewController;
        root->presentModal(report, false);
        EXPECT_EQ(top(), report);
        return *report;
    }
    // Presents the detail straight over a new root, with no report beneath it. A test may call
    // this repeatedly; `root` then means the latest root screen.
    HistoryCellViewController& openDetail(std::int64_t dataId)
    {
        root = &showRoot<ui::Screen>();
        showWindow();
        selectedDataId = dataId;
        auto* detail = new HistoryCellViewController;
        root->presentModal(detail, false);
        return *detail;
    }
    static void tap(ui::Button& button) { ui::test::click(button, button.rect().center()); }

    // The screen below the opened one, and what remains on top once that has been left. Null until
    // openReport() or openDetail() has run.
    ui::Screen* root = nullptr;
    // Holds what setReadOnly() returned, so that TearDown() gives back the write permission only
    // when it was really taken away.
    bool folderReadOnly_ = false;
};

TEST_F(ReportScreenTest, ShowsTheMeasurementsAndBuildsTheReportText)
{
    // A second record in the same table: a report that ignored the record's id would show 4 rows
    // instead of 3.
    storeRecord("Other", 1);
    const std::int64_t id = storeRecord("Plant room", 3);
    PeerConnection peer(documents.database());
    // Only S_2 gets the long text, so row 1 has to grow while row 0 keeps the plain height of 20.
    ASSERT_TRUE(peer.exec("UPDATE measurefrom SET parameters = 'L-PE 230V 50Hz 3 phase rotation 123' "
                          "WHERE dataName = 'S_2' AND recordId = " + std::to_string(id)));
    HistoryViewController& report = openReport(id);

    EXPECT_EQ(report.historyTitle()->text(), "Plant room");
    EXPECT_EQ(report.mailTitle(), "Plant room");
    ServiceDao dao(documents.database());
    // The expected text is built from the database a second time, independently of the screen.
    EXPECT_EQ(report.export_str(), RecordReport::load(dao, id).text());
    ui::Table& table = *report.tableView();
    ASSERT_EQ(table.numberOfRows(), 3);
    EXPECT_EQ(rowText(table, 0, 1), "S_1");
    EXPECT_EQ(rowText(table, 0, 2), "LOOP");
    EXPECT_EQ(rowText(table, 0, 3), "L-N");
    EXPECT_EQ(rowText(table, 0, 4), "1.35Ω");
    EXPECT_EQ(rowText(table, 0, 5), "2014-05-12 10:20:30");
    EXPECT_EQ(rowText(table, 0, 6), "") << "the Comments column stays empty";
    EXPECT_EQ(table.heightOfRow(0), 20.0);
    EXPECT_GT(table.heightOfRow(1), 20.0) << "the long parameters text wraps";
    EXPECT_EQ(rowText(table, 2, 1), report.arrays()[2].dataName());
    // The table starts 74 points down and takes the rest of the 568 point screen, a height of 494.
    EXPECT_EQ(ui::View::frame(table), QRectF(0, 74, 320, 568 - 74));
    screenshot("record-report.png");
}

TEST_F(ReportScreenTest, ExportToCsvWritesTheCsvAndSaysSo)
{
    const std::int64_t id = storeRecord("Plant room", 2);
    HistoryViewController& report = openReport(id);
    // The share button only opens the menu; the export starts with the choice made in it.
    tap(*report.shareButton());
    ASSERT_NE(report.exportMenu(), nullptr);
    report.exportMenu()->tapButton(HistoryViewController::kExportCsv);

    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    EXPECT_EQ(alert->message(), "Save the file success");
    EXPECT_EQ(alert->buttonTitle(), "OK");
    ASSERT_EQ(report.timeStr().size(), 14u);
    // The file's name is the report's time string plus ".csv", directly in the documents folder.
    const auto expected = documents.folder() / (report.timeStr() + ".csv");
    EXPECT_EQ(report.deletefile(), expected.string());
    // Compared byte for byte, since contents() reads in binary mode and so translates no line
    // ends.
    EXPECT_EQ(contents(expected), CsvExport::bytes(report.export_str()));
    alert->tapButton();
    EXPECT_EQ(ui::Alert::current(), nullptr);
}

TEST_F(ReportScreenTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    const std::int64_t id = storeRecord("Plant room", 2);
    HistoryViewController& report = openReport(id);
    // The report has been opened by now, so it is the export that meets the read-only folder.
    folderReadOnly_ = setReadOnly(documents.folder(), true);
    {
        // Some users, such as root, may write to a read-only folder. If this file can be opened,
        // the failure cannot be brought about and the test is skipped; TearDown() still runs and
        // restores the folder.
        std::ofstream probe(documents.folder() / "probe");
        if (probe)
            GTEST_SKIP() << "no way to make a folder read-only here";
    }
    // Called directly, without the menu, as only the writing matters here.
    report.ExportCVS();
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), HistoryViewController::kNotSavedMessage);
    // A failed export leaves no trace in the report's state, in the folder or in a success
    // message; the log alone has the cause.
    EXPECT_TRUE(report.getMessages().empty());
    EXPECT_TRUE(csvFiles(documents.folder()).empty());
    EXPECT_NE(logIndex("cannot write"), -1);
}

TEST_F(ReportScreenTest, AnUnknownRecordShowsNothingButTheMeasurementTitle)
{
    // The database is new and nothing was stored in it, so no record has this id.
    HistoryViewController& report = openReport(77);
    EXPECT_EQ(report.tableView()->numberOfRows(), 0);
    EXPECT_EQ(report.export_str(), RecordReport::measureTitle());
    EXPECT_EQ(report.historyTitle()->text(), "") << "the title is left as it was";
}

// A record without measurements is looked up again each time the report appears.
TEST_F(ReportScreenTest, ARecordWithoutMeasurementsReloadsOnEachAppearance)
{
    const std::int64_t id = storeRecord("Empty", 0);
    HistoryViewController& report = openReport(id);
    EXPECT_EQ(report.tableView()->numberOfRows(), 0);
    PeerConnection peer(documents.database());
    // Added behind the open report's back, which therefore still shows no row until it reads
    // again.
    ASSERT_TRUE(peer.exec("INSERT INTO measurefrom (recordId, dataName, recordName) VALUES (" + std::to_string(id)
                          + ", 'S_1', 'Empty')"));
    // Covering the report with another screen and dismissing that one makes the report appear a
    // second time, which is what triggers the new lookup.
    report.presentModal(new HistoryCellViewController, false);
    report.dismissModal(false);
    EXPECT_EQ(report.tableView()->numberOfRows(), 1);
}

TEST_F(ReportScreenTest, TapOpensTheDetailOfThatMeasurement)
{
    const std::int64_t id = storeRecord("Plant room", 3);
    PeerConnection peer(documents.database());
    // Without a WHERE clause this reaches all three measurements, which does no harm as only one
    // is opened.
    ASSERT_TRUE(peer.exec("UPDATE measurefrom SET comments = 'stored comment'"));
    HistoryViewController& report = openReport(id);
    tapRow(*report.tableView(), 2);
    // The row's index is also the index into arrays(), so row 2 stands for the third measurement,
    // S_3.
    EXPECT_EQ(selectedDataId, report.arrays()[2].dataId());
    auto* detail = qobject_cast<HistoryCellViewController*>(top());
    ASSERT_NE(detail, nullptr);

    EXPECT_EQ(detail->titles()->text(), "Plant room");
    EXPECT_EQ(detail->cell_height(), 87);
    ui::Table& table = *detail->tableView();
    ASSERT_EQ(table.numberOfRows(), 6);
    const char* titles[] = {"Data Name", "Function", "Parameters", "Result", "Date Time", "Comments"};
    const char* values[] = {"S_3", "LOOP", "L-N", "3.35Ω", "2014-05-12 10:20:30", "stored comment"};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(rowText(table, row, 1), titles[row]);
        EXPECT_EQ(rowText(table, row, 2), values[row]);
        EXPECT_EQ(table.heightOfRow(row), 87.0);
    }
    screenshot("measurement-detail.png");
    tap(*detail->backButton());
    EXPECT_EQ(top(), &report);
}

// A long project name in the detail's title is cut short with "…" at 12 points or more, with
// the whole name as its tooltip; a short one is shown whole.
TEST_F(ReportScreenTest, TheDetailTitleElidesALongNameAtALegibleSize)
{
    const std::string longName = "Plant room of the north wing, second floor";
    // The short name is the counter-check: it must come out whole, without "…", though it has a
    // tooltip too.
    for (const std::string& name : {longName, std::string("Pump")}) {
        SCOPED_TRACE(name);
        const std::int64_t id = storeRecord(name, 1);
        HistoryCellViewController& detail = openDetail(ServiceDao(documents.database()).findMeasureofId(id).at(0).dataId());
        ui::Label& title = *detail.titles();
        EXPECT_GE(QFontInfo(title.font()).pixelSize(), 12);
        // Measures the text as displayed, already shortened, against the room inside the label.
        EXPECT_LE(QFontMetricsF(title.font()).horizontalAdvance(title.text()), title.contentsRect().width());
        EXPECT_EQ(title.toolTip().toStdString(), name);
        // Compares two truth values, so it fails both when the long name lacks the "…" and when
        // the short one has it.
        EXPECT_EQ(title.text().endsWith(QChar(0x2026)), name == longName) << title.text().toStdString();
        if (name == longName)
            screenshot("measurement-detail-long-title.png");
    }
}

// The stored verdicts tint the report's Result cells and the detail's Result row; the detail's
// Comments row takes a comment, stored with the measurement.
TEST_F(ReportScreenTest, StoredVerdictsTintTheResultsAndTheDetailTakesAComment)
{
    const std::int64_t id = storeRecord("Plant room", 3);
    const std::vector<MeasureData> measures = ServiceDao(documents.database()).findMeasureofId(id);
    PeerConnection peer(documents.database());
    // Only the first two measurements get a verdict; the third has none and must stay untinted.
    for (const auto& [index, result] : {std::pair{0, "fail"}, std::pair{1, "pass"}})
        ASSERT_TRUE(peer.exec("INSERT INTO captureverdict VALUES (" + std::to_string(measures[index].dataId()) + ", '" +
                              result + "', '1.35', 'Ω', '≤ 1.09 Ω', 'Zs ≤ 1.09 Ω (B32)', '', 'protectiveDevice=B32')"));
    HistoryViewController& report = openReport(id);
    ui::Table& rows = *report.tableView();
    // Looks the label up anew on each call, by row and by the Result column's tag, 4.
    auto result = [&](int row) { return qobject_cast<ui::Label*>(rows.visibleRow(row)->viewWithTag(4)); };
    // Put together from the stored columns: the verdict in capitals, the rule's text, the value
    // with its unit, and the limit in brackets.
    EXPECT_EQ(result(0)->toolTip().toStdString(), "FAIL: Zs ≤ 1.09 Ω (B32): 1.35 Ω (limit ≤ 1.09 Ω)");
    EXPECT_EQ(result(0)->accessibleDescription(), result(0)->toolTip());
    EXPECT_EQ(result(0)->palette().color(QPalette::Window), ui::VerdictTint::fail());
    EXPECT_EQ(result(1)->palette().color(QPalette::Window), ui::VerdictTint::pass());
    EXPECT_FALSE(result(2)->autoFillBackground()) << "a capture without a verdict";
    screenshot("report-tinted-rows.png");

    // The detail comes up over a new root, so `report` and `rows` are not used from here on.
    HistoryCellViewController& detail = openDetail(measures[0].dataId());
    ui::Table& table = *detail.tableView();
    auto value = [&](int row) { return qobject_cast<ui::Label*>(table.visibleRow(row)->viewWithTag(2)); };
    EXPECT_EQ(value(3)->palette().color(QPalette::Window), ui::VerdictTint::fail());
    EXPECT_EQ(value(3)->toolTip().left(5), QStringLiteral("FAIL:"));
    EXPECT_FALSE(value(2)->autoFillBackground()) << "only the Result row";
    // A missing comment is shown as a single blank, not as an empty text.
    EXPECT_EQ(value(5)->utf8Text(), " ");

    // Row 4 is the date and time, right above the comments: a double click there must open no
    // editor.
    QTest::mouseDClick(value(4), Qt::LeftButton, {}, value(4)->rect().center());
    EXPECT_EQ(detail.commentEditor()->editor(), nullptr) << "only the Comments row is edited";
    QTest::mouseDClick(value(5), Qt::LeftButton, {}, value(5)->rect().center());
    QLineEdit* editor = detail.commentEditor()->editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Loose neutral, fixed on site"));
    screenshot("detail-comment-editing.png");
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_EQ(value(5)->utf8Text(), "Loose neutral, fixed on site");
    // Read back from the database, which shows that Enter stored the comment and did not merely
    // change the label.
    EXPECT_EQ(ServiceDao(documents.database()).findMeasureofDataId(measures[0].dataId()).at(0).comments(),
              "Loose neutral, fixed on site");
    screenshot("detail-tinted-commented.png");
}

// Escape: the export menu as its "Cancel", the detail and the report as their back buttons.
TEST_F(ReportScreenTest, EscapeCancelsTheMenuThenGoesBackScreenByScreen)
{
    HistoryViewController& report = openReport(storeRecord("Plant room", 2));
    tap(*report.shareButton());
    ASSERT_TRUE(report.exportMenu()->isVisible());
    // The menu takes the first Escape for itself. The report below stays on top, and no alert
    // appears because nothing was exported.
    ui::test::key(Qt::Key_Escape);
    EXPECT_FALSE(report.exportMenu()->isVisible());
    EXPECT_EQ(ui::Alert::current(), nullptr);
    EXPECT_EQ(top(), &report);
    tapRow(*report.tableView(), 0);
    ASSERT_NE(qobject_cast<HistoryCellViewController*>(top()), nullptr);
    ui::test::key(Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(top(), &report);
    ui::test::key(Qt::Key_Escape);
    flushDeletes();
    // The third Escape leaves the report, and the root presented by openReport() is on top again.
    EXPECT_EQ(top(), root);
}

TEST_F(ReportScreenTest, DetailRowsFillScreensOfOtherHeights)
{
    const std::int64_t id = storeRecord("Plant room", 1);
    const std::int64_t dataId = ServiceDao(documents.database()).findMeasureofId(id).at(0).dataId();
    struct Case {
        QSizeF screen;
        int cellHeight;
    };
    // The six rows share what is left below the top 46 points, rounded to the nearest whole
    // number: (480 - 46) / 6 = 72.3 gives 72, and (667 - 46) / 6 = 103.5 gives 104. On the usual
    // 568 points it is exactly 87.
    for (const Case& c : {Case{{320, 480}, 72}, Case{{375, 667}, 104}}) {
        SCOPED_TRACE(c.screen.height());
        // The size has to be set before the detail is opened, so that the new screen is laid out
        // for it.
        ui::MainScreen::setSize(c.screen);
        HistoryCellViewController& detail = openDetail(dataId);
        EXPECT_EQ(detail.cell_height(), c.cellHeight);
        EXPECT_EQ(detail.tableView()->heightOfRow(5), c.cellHeight);
        EXPECT_EQ(ui::View::frame(*detail.tableView()).height(), c.screen.height() - 46);
    }
}

// A result longer than the value's 235 points, without a blank to break at, wraps onto further
// lines inside the row's fixed height.
TEST_F(ReportScreenTest, ALongValueWrapsWithinTheRow)
{
    const std::int64_t id = storeRecord("Plant room", 1);
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("UPDATE measurefrom SET result = '" + std::string(80, '7') + "'"));
    HistoryCellViewController& detail = openDetail(ServiceDao(documents.database()).findMeasureofId(id).at(0).dataId());
    ui::Table& table = *detail.tableView();
    EXPECT_EQ(table.heightOfRow(3), 87.0);
    auto* value = qobject_cast<ui::Label*>(table.visibleRow(3)->viewWithTag(2));
    ASSERT_NE(value, nullptr);
    // The label still has the text unchanged: the wrapping happens in drawing, without line breaks
    // put into the value.
    EXPECT_EQ(value->utf8Text(), std::string(80, '7'));
    // Bands of pixel rows holding dark text, separated by light ones: one band per line.
    const QImage image = value->grab().toImage();
    int bands = 0;
    bool inText = false;
    for (int y = 0; y < image.height(); ++y) {
        bool dark = false;
        // One dark pixel is enough to make the row count as text, so the scan of a row stops at
        // the first.
        for (int x = 0; x < image.width() && !dark; ++x)
            dark = QColor(image.pixel(x, y)).lightness() < 100;
        // Adds 1 only where a dark row follows a light one. Rows light, dark, dark, light, dark
        // give 2 bands.
        bands += dark && !inText;
        inText = dark;
    }
    EXPECT_GE(bands, 2) << "the text runs on over more than one line";
}

TEST_F(ReportScreenTest, AnUnknownMeasurementShowsAnEmptyTable)
{
    HistoryCellViewController& detail = openDetail(4242);
    EXPECT_EQ(detail.tableView()->numberOfRows(), 0);
    // With no measurement found the detail's title is a single blank, unlike the report's, which
    // is empty.
    EXPECT_EQ(detail.titles()->text(), " ");
}

TEST_F(ReportScreenTest, AReportOpenedUnderAnotherProgramsLockFillsInOnceItGoes)
{
    const std::int64_t id = storeRecord("Plant room", 3);
    // Taken after the record is stored and before the report opens, so that the report's first
    // read already meets the lock.
    LockingProgram other(documents.database());
    ASSERT_TRUE(other.holding());
    QElapsedTimer clock;
    clock.start();
    HistoryViewController& report = openReport(id);
    // Opening must return at once, with an empty table, and leave the read for later.
    EXPECT_LT(clock.elapsed(), 1000) << "opening waited for the lock";
    EXPECT_EQ(report.tableView()->numberOfRows(), 0);
    other.release();
    // Nothing reopens or refreshes the report here; it fills in by repeating the read itself.
    ASSERT_TRUE(waitUntil([&] { return report.tableView()->numberOfRows() == 3; }, std::chrono::seconds(3)));
    EXPECT_EQ(report.historyTitle()->text(), "Plant room");
    EXPECT_EQ(ui::Alert::current(), nullptr);

    LockingProgram forGood(documents.database());
    ASSERT_TRUE(forGood.holding());
    // The id comes from the measurements the report already has in memory, so getting it needs no
    // read under the new lock.
    HistoryCellViewController& detail = openDetail(report.arrays()[0].dataId());
    ASSERT_TRUE(waitUntil([] { return ui::Alert::current() != nullptr; }, std::chrono::seconds(8)));
    EXPECT_EQ(ui::Alert::current()->message(), LockedRead::kNotReadMessage);
    // The detail had nothing to show before the failed read, so after the message its table is
    // still empty.
    EXPECT_EQ(detail.tableView()->numberOfRows(), 0);
}

} // namespace
} // namespace norvalis::test
