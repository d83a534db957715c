// The record list: rebuilt on "NSRecordData", a tap opens the report, a swipe or the Delete key
// deletes the record with its measurements, and a failed delete keeps the row.
#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/LockedRead.h"
#include "history/RightSideBarViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "storage/ServiceDao.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/storage/LockingProgram.h"
#include "tests/storage/PeerConnection.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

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

// The longest the event loop went without running a timer due every 20 ms, while `body` ran
// and then for `after`.
qint64 longestPause(const std::function<void()>& body, std::chrono::milliseconds after)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    const auto note = [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, note);
    tick.start(20);
    body();
    note();
    waitUntil([] { return false; }, after);
    return longest;
}

TEST_F(RecordListScreenTest, ALockHeldByAnotherProgramNeitherStopsTheWindowNorEmptiesTheList)
{
    storeRecord("Plant room", 1);
    showList();
    rebuild();
    ASSERT_EQ(table().numberOfRows(), 1);
    storeRecord("Kitchen", 2);

    LockingProgram other(documents.database());
    ASSERT_TRUE(other.holding());
    // A loaded machine may pause the loop now and then, never for the lock's whole time.
    EXPECT_LT(longestPause(rebuild, std::chrono::milliseconds(1000)), 500);
    EXPECT_EQ(table().numberOfRows(), 1) << "what the list had stays while the lock is held";
    EXPECT_EQ(ui::Alert::current(), nullptr);
    other.release();
    ASSERT_TRUE(waitUntil([&] { return table().numberOfRows() == 2; }, std::chrono::seconds(3)))
        << "the read is tried again once the lock is gone";
    EXPECT_EQ(ui::Alert::current(), nullptr);

    LockingProgram forGood(documents.database());
    ASSERT_TRUE(forGood.holding());
    rebuild();
    ASSERT_TRUE(waitUntil([] { return ui::Alert::current() != nullptr; }, std::chrono::seconds(8)));
    EXPECT_EQ(ui::Alert::current()->title(), "Tips");
    EXPECT_EQ(ui::Alert::current()->message(), LockedRead::kNotReadMessage);
    EXPECT_EQ(table().numberOfRows(), 2) << "a failed read is not an empty list";
    screenshot("record-list-not-read.png");
}

} // namespace
} // namespace norvalis::test
