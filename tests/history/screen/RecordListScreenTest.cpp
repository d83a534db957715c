// The record list: rebuilt on "NSRecordData", a tap opens the report, a swipe or the Delete key
// deletes the record with its measurements, and a failed delete keeps the row.
#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/RightSideBarViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "storage/ServiceDao.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/storage/PeerConnection.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

class RecordListScreenTest : public HistoryScreenTest {
protected:
    RightSideBarViewController& showList()
    {
        list = &showRoot<RightSideBarViewController>();
        showWindow();
        return *list;
    }
    static void rebuild() { NotificationCenter::defaultCenter().postNotificationName("NSRecordData"); }
    ui::Table& table() { return *list->tableView(); }

    RightSideBarViewController* list = nullptr;
};

TEST_F(RecordListScreenTest, EmptyUntilAskedThenRebuiltFromScratchEachTime)
{
    const std::int64_t first = storeRecord("Plant room", 0, "2014-05-12 10:20:30");
    storeRecord("Kitchen", 12, "2014-06-01 08:05:09");
    showList();
    EXPECT_EQ(list->titleLabel()->text(), "History");
    EXPECT_EQ(table().numberOfRows(), 0) << "empty until the first NSRecordData";

    rebuild();
    rebuild();
    ASSERT_EQ(table().numberOfRows(), 2) << "no row twice";
    const char* expected[2][4] = {{"Plant room", "samples:  0", "2014-05-12 ", "10:20:30"},
                                  {"Kitchen", "samples:  12", "2014-06-01 ", "08:05:09"}};
    for (int row = 0; row < 2; ++row)
        for (int tag = 1; tag <= 4; ++tag)
            EXPECT_EQ(rowText(table(), row, tag), expected[row][tag - 1]) << "row " << row << " tag " << tag;
    EXPECT_EQ(table().heightOfRow(1), 50.0);
    EXPECT_EQ(list->dataList()[0].recordId(), first);

    // A record saved meanwhile appears at the next rebuild only.
    storeRecord("Garage", 1);
    EXPECT_EQ(table().numberOfRows(), 2);
    rebuild();
    EXPECT_EQ(table().numberOfRows(), 3);
    screenshot("record-list.png");
}

// Gives the record's measurements, in order, the stored verdicts ("pass", "fail", "" for none).
void storeVerdicts(const std::filesystem::path& database, std::int64_t recordId, const std::vector<std::string>& results)
{
    PeerConnection peer(database);
    std::vector<MeasureData> measures = ServiceDao(database).findMeasureofId(recordId);
    for (std::size_t i = 0; i < results.size() && i < measures.size(); ++i)
        if (!results[i].empty()) {
            ASSERT_TRUE(peer.exec("INSERT INTO captureverdict VALUES (" + std::to_string(measures[i].dataId()) + ", '" +
                                  results[i] + "', '0.35', 'Ω', '≤ 1.09 Ω', 'Zs ≤ 1.09 Ω', '', 'protectiveDevice=B32')"));
        }
}

TEST_F(RecordListScreenTest, ARecordIsMarkedFailWhenAReadingFailedAndPassWhenEveryJudgedOnePassed)
{
    storeVerdicts(documents.database(), storeRecord("Plant room", 3), {"pass", "fail", ""});
    storeVerdicts(documents.database(), storeRecord("Kitchen", 12), {"pass", "", "pass"});
    storeVerdicts(documents.database(), storeRecord("Garage", 2), {});
    showList();
    rebuild();
    ASSERT_EQ(table().numberOfRows(), 3);
    const char* marks[] = {"FAIL", "PASS", ""};
    for (int row = 0; row < 3; ++row) {
        auto* mark = static_cast<ui::Label*>(table().visibleRow(row)->viewWithTag(5));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->utf8Text(), marks[row]);
        EXPECT_EQ(mark->isVisible(), row < 2);
        // Beside the sample count, over none of the row's texts.
        for (int tag = 1; tag <= 4; ++tag) {
            auto* label = static_cast<ui::Label*>(table().visibleRow(row)->viewWithTag(tag));
            const QFontMetrics metrics(label->font());
            QRect text = metrics.boundingRect(label->rect(), int(label->alignment()), label->text());
            text.translate(label->pos());
            EXPECT_FALSE(text.intersects(mark->geometry())) << "row " << row << " tag " << tag;
        }
    }
    EXPECT_EQ(static_cast<ui::Label*>(table().visibleRow(0)->viewWithTag(5))->accessibleDescription().left(5),
              QStringLiteral("FAIL:"));
    screenshot("record-list-marks.png");
}

TEST_F(RecordListScreenTest, TapOpensTheReportOfThatRecord)
{
    storeRecord("Plant room", 2);
    const std::int64_t second = storeRecord("Kitchen", 3);
    showList();
    rebuild();
    selectedRecordId = 0;
    tapRow(table(), 1);
    EXPECT_EQ(selectedRecordId, second);
    auto* report = qobject_cast<HistoryViewController*>(top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->arrays().size(), 3u);
}

TEST_F(RecordListScreenTest, SwipeDeletesTheRecordAndItsMeasurements)
{
    const std::int64_t first = storeRecord("Plant room", 2);
    const std::int64_t second = storeRecord("Kitchen", 3);
    showList();
    rebuild();
    swipeRow(table(), 0);
    ASSERT_EQ(table().rowShowingDelete(), 0);
    ui::test::click(*table().deleteButton(), table().deleteButton()->rect().center());

    ASSERT_EQ(table().numberOfRows(), 1);
    EXPECT_EQ(rowText(table(), 0, 1), "Kitchen");
    ServiceDao dao(documents.database());
    EXPECT_TRUE(dao.findRecordofId(first).empty());
    EXPECT_TRUE(dao.findMeasureofId(first).empty());
    EXPECT_EQ(dao.findMeasureofId(second).size(), 3u);
    rebuild();
    EXPECT_EQ(table().numberOfRows(), 1) << "the record is gone from the file too";
}

// On a desktop the Delete key deletes the row last tapped, once its report has been closed.
TEST_F(RecordListScreenTest, DeleteKeyDeletesTheSelectedRow)
{
    storeRecord("Plant room", 2);
    const std::int64_t second = storeRecord("Kitchen", 3);
    showList();
    rebuild();
    tapRow(table(), 1);
    auto* report = qobject_cast<HistoryViewController*>(top());
    ASSERT_NE(report, nullptr);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(table().numberOfRows(), 2) << "nothing is deleted under an open report";
    ui::test::click(*report->backButton(), report->backButton()->rect().center());
    ASSERT_EQ(top(), list);

    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(table().numberOfRows(), 1);
    EXPECT_EQ(rowText(table(), 0, 1), "Plant room");
    EXPECT_TRUE(ServiceDao(documents.database()).findMeasureofId(second).empty());
}

TEST_F(RecordListScreenTest, AFailedDeleteKeepsTheRowAndSaysSo)
{
    const std::int64_t id = storeRecord("Plant room", 3);
    showList();
    rebuild();
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("CREATE TRIGGER keep BEFORE DELETE ON measurefrom BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const std::string before = snapshot();

    swipeRow(table(), 0);
    ui::test::click(*table().deleteButton(), table().deleteButton()->rect().center());
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    EXPECT_EQ(alert->message(), RightSideBarViewController::kNotDeletedMessage);
    EXPECT_EQ(table().numberOfRows(), 1);
    EXPECT_EQ(list->dataList()[0].recordId(), id);
    EXPECT_EQ(snapshot(), before) << "neither the record row nor its measurements went";
}

} // namespace
} // namespace norvalis::test
