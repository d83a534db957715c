// The record list: rebuilt on "NSRecordData", a tap opens the report, a swipe or the Delete key
// (twice) deletes the record with its measurements, and a failed delete keeps the row.
#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/LockedRead.h"
#include "history/RightSideBarViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "storage/ServiceDao.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/storage/LockingProgram.h"
#include "tests/storage/PeerConnection.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

// Drives the record list through the application's window over a real database. Records are stored
// first, showList() puts the list on screen, and rebuild() posts the notification that makes it
// read them; the tests then look at the table, at the screen a tap opened, or at the database
// through a separate ServiceDao. showList() has to run before table(), which goes through the
// pointer it sets. Failures are brought about from outside the screen: a trigger created over a
// second connection refuses a delete, and another program holds the database's lock.
class RecordListScreenTest : public HistoryScreenTest {
protected:
    // The list becomes the window's root screen, and the window is shown so that later taps,
    // swipes and keys have something to land on. Nothing is posted here, so the table is still
    // empty on return and a test calls rebuild() itself.
    RightSideBarViewController& showList()
    {
        list = &showRoot<RightSideBarViewController>();
        showWindow();
        return *list;
    }
    // Reaches the list through the notification center alone, without touching the list object.
    // Being static, it can also be handed to longestPause() as a plain function.
    static void rebuild() { NotificationCenter::defaultCenter().postNotificationName("NSRecordData"); }
    ui::Table& table() { return *list->tableView(); }

    // Null until showList() has run.
    RightSideBarViewController* list = nullptr;
};

TEST_F(RecordListScreenTest, EmptyUntilAskedThenRebuiltFromScratchEachTime)
{
    // A record without measurements is listed all the same, with a count of 0.
    const std::int64_t first = storeRecord("Plant room", 0, "2014-05-12 10:20:30");
    storeRecord("Kitchen", 12, "2014-06-01 08:05:09");
    showList();
    EXPECT_EQ(list->titleLabel()->text(), "History");
    EXPECT_EQ(table().numberOfRows(), 0) << "empty until the first NSRecordData";

    rebuild();
    rebuild();
    // Two records and two rebuilds: a rebuild that appended instead of starting over would give 4
    // rows.
    ASSERT_EQ(table().numberOfRows(), 2) << "no row twice";
    // By tag, 1 to 4: project name, sample count, date, time. The stored start time is split after
    // its blank, so "2014-05-12 10:20:30" gives "2014-05-12 " with the blank kept and "10:20:30".
    const char* expected[2][4] = {{"Plant room", "samples:  0", "2014-05-12 ", "10:20:30"},
                                  {"Kitchen", "samples:  12", "2014-06-01 ", "08:05:09"}};
    for (int row = 0; row < 2; ++row)
        for (int tag = 1; tag <= 4; ++tag)
            EXPECT_EQ(rowText(table(), row, tag), expected[row][tag - 1]) << "row " << row << " tag " << tag;
    EXPECT_EQ(table().heightOfRow(1), 50.0);
    EXPECT_EQ(list->dataList()[0].recordId(), first);

    // A record saved meanwhile appears at the next rebuild only.
    storeRecord("Garage", 1);
    // Storing a record posts nothing, so the table still has the rows of the last rebuild.
    EXPECT_EQ(table().numberOfRows(), 2);
    rebuild();
    EXPECT_EQ(table().numberOfRows(), 3);
    screenshot("record-list.png");
}

// Gives the record's measurements, in order, the stored verdicts ("pass", "fail", "" for none).
void storeVerdicts(const std::filesystem::path& database, std::int64_t recordId, const std::vector<std::string>& results)
{
    // Verdicts are paired with measurements by position, and the shorter of the two lists ends the
    // loop. An empty string inserts no row at all, so "no verdict" means a missing row, not an
    // empty one. A failed ASSERT_TRUE leaves this helper only; the calling test runs on.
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
    // One failure outweighs the pass before it and the unjudged reading after it, so this record
    // is marked FAIL.
    storeVerdicts(documents.database(), storeRecord("Plant room", 3), {"pass", "fail", ""});
    // Only 2 of the 12 measurements have a verdict. Both passed, and the ten without one do not
    // keep the record from being marked PASS.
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
        // The third record has no verdicts: its mark exists, but is empty and hidden.
        EXPECT_EQ(mark->isVisible(), row < 2);
        // Beside the sample count, over none of the row's texts.
        for (int tag = 1; tag <= 4; ++tag) {
            auto* label = static_cast<ui::Label*>(table().visibleRow(row)->viewWithTag(tag));
            // The labels' frames may overlap the mark; only the drawn text must not. The bounding
            // rectangle is in the label's own coordinates, so it is moved by the label's position
            // to be comparable with the mark's geometry in the row.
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
    // The selection is shared by the screens, so it is cleared first; otherwise a value left from
    // earlier could pass for the tap's work.
    selectedRecordId = 0;
    tapRow(table(), 1);
    EXPECT_EQ(selectedRecordId, second);
    auto* report = qobject_cast<HistoryViewController*>(top());
    ASSERT_NE(report, nullptr);
    // The records differ in their number of measurements, 2 and 3, so the count tells which one
    // was loaded.
    EXPECT_EQ(report->arrays().size(), 3u);
}

// A second tap while the report slides in is ignored: the report is the first record's.
TEST_F(RecordListScreenTest, ATapDuringTheSlideOpensNothingElse)
{
    const std::int64_t first = storeRecord("Plant room", 2);
    storeRecord("Kitchen", 3);
    showList();
    rebuild();
    // With animations on, the first tap's report takes time to slide in, and the second tap falls
    // into that time.
    ui::ViewAnimation::setEnabled(true);
    tapRow(table(), 0);
    tapRow(table(), 1);
    auto* report = qobject_cast<HistoryViewController*>(top());
    ASSERT_NE(report, nullptr);
    // The checks below wait until the window takes input again, so a second tap that was merely
    // delayed would show up as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::Window::instance().holdsInput(); }, 5000));
    EXPECT_EQ(selectedRecordId, first);
    EXPECT_EQ(report->arrays().size(), 2u);
    EXPECT_EQ(logIndex("cannot present"), -1);
}

TEST_F(RecordListScreenTest, SwipeDeletesTheRecordAndItsMeasurements)
{
    const std::int64_t first = storeRecord("Plant room", 2);
    const std::int64_t second = storeRecord("Kitchen", 3);
    showList();
    rebuild();
    // The swipe only brings up the row's Delete button; the record goes when that button is
    // clicked.
    swipeRow(table(), 0);
    ASSERT_EQ(table().rowShowingDelete(), 0);
    ui::test::click(*table().deleteButton(), table().deleteButton()->rect().center());

    ASSERT_EQ(table().numberOfRows(), 1);
    EXPECT_EQ(rowText(table(), 0, 1), "Kitchen");
    // A data object of the test's own reads the database, so the checks do not rest on what the
    // table shows.
    ServiceDao dao(documents.database());
    EXPECT_TRUE(dao.findRecordofId(first).empty());
    EXPECT_TRUE(dao.findMeasureofId(first).empty());
    EXPECT_EQ(dao.findMeasureofId(second).size(), 3u);
    rebuild();
    EXPECT_EQ(table().numberOfRows(), 1) << "the record is gone from the file too";
}

// A key never deletes at once: the focused row shows its frame, Delete shows that row's red
// button as a swipe does, and only a second Delete deletes it. Backspace does nothing; Escape
// and the arrow keys put the button away.
TEST_F(RecordListScreenTest, DeleteKeyShowsTheFocusedRowsButtonAndASecondPressDeletes)
{
    storeRecord("Plant room", 2);
    // The record to delete is the middle one, so that there is a row on either side to show that
    // only the focused row went.
    const std::int64_t second = storeRecord("Kitchen", 3);
    storeRecord("Garage", 1);
    showList();
    rebuild();
    ui::test::key(Qt::Key_Tab);
    ASSERT_TRUE(table().hasFocus()) << "Tab reaches the list";
    EXPECT_EQ(table().focusedRow(), 0);
    ui::test::key(Qt::Key_Down);
    ASSERT_EQ(table().focusedRow(), 1);
    // A row's geometry is relative to the table's viewport, while the pixels are counted in the
    // table itself, hence the shift by the viewport's position.
    const QRect focused = table().visibleRow(1)->geometry().translated(table().viewport()->pos());
    const QRect other = table().visibleRow(2)->geometry().translated(table().viewport()->pos());
    EXPECT_GT(ui::test::focusFramePixels(table(), focused), 100) << "the focused row has its frame";
    EXPECT_EQ(ui::test::focusFramePixels(table(), other), 0);

    ui::test::key(Qt::Key_Backspace);
    EXPECT_EQ(table().rowShowingDelete(), -1);
    ui::test::key(Qt::Key_Delete);
    EXPECT_EQ(table().rowShowingDelete(), 1);
    EXPECT_EQ(table().numberOfRows(), 3) << "the first press only offers the delete";
    ui::test::key(Qt::Key_Escape);
    EXPECT_EQ(table().rowShowingDelete(), -1);
    // Up both puts the button away and moves the focus from row 1 to row 0, so Down is needed
    // before the next Delete.
    ui::test::key(Qt::Key_Delete);
    ui::test::key(Qt::Key_Up);
    EXPECT_EQ(table().rowShowingDelete(), -1);
    EXPECT_EQ(table().focusedRow(), 0);
    ui::test::key(Qt::Key_Down);
    ui::test::key(Qt::Key_Delete);
    ASSERT_EQ(table().rowShowingDelete(), 1);
    EXPECT_TRUE(table().deleteButton()->isVisible());
    screenshot("record-list-delete-key.png");
    ui::test::key(Qt::Key_Delete);
    ASSERT_EQ(table().numberOfRows(), 2);
    EXPECT_EQ(rowText(table(), 0, 1), "Plant room");
    EXPECT_EQ(rowText(table(), 1, 1), "Garage");
    EXPECT_TRUE(ServiceDao(documents.database()).findMeasureofId(second).empty());
    // Of rows 0 to 2, row 1 is gone and "Garage" has moved up from 2 to 1, so the unchanged index
    // now means that record.
    EXPECT_EQ(table().focusedRow(), 1) << "the focus stays where the deleted row was";
}

TEST_F(RecordListScreenTest, NoKeyDeletesUnderAnOpenReport)
{
    storeRecord("Plant room", 2);
    storeRecord("Kitchen", 3);
    showList();
    rebuild();
    tapRow(table(), 1);
    ASSERT_NE(qobject_cast<HistoryViewController*>(top()), nullptr);
    // Two Delete presses in a row are what deletes a focused row, so this sequence would remove
    // one if the covered list still got the keys.
    for (int key : {Qt::Key_Delete, Qt::Key_Delete, Qt::Key_Backspace})
        ui::test::key(key);
    EXPECT_EQ(table().numberOfRows(), 2);
    EXPECT_EQ(table().rowShowingDelete(), -1);
}

TEST_F(RecordListScreenTest, AFailedDeleteKeepsTheRowAndSaysSo)
{
    const std::int64_t id = storeRecord("Plant room", 3);
    showList();
    rebuild();
    PeerConnection peer(documents.database());
    // The trigger refuses deletes of measurements only. That the record's own row survives too
    // shows that the two deletes succeed or fail together.
    ASSERT_TRUE(peer.exec("CREATE TRIGGER keep BEFORE DELETE ON measurefrom BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // Taken after the trigger is in place and before the swipe, so any difference later comes from
    // the delete.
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
    // Each tick notes the time since the previous one, and the largest gap is the result. With
    // ticks at 20 and 40 ms and the next at 760 ms, the answer is 720.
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
    // The timer cannot fire while `body` blocks, so the time up to its return is noted by hand.
    note();
    // The condition never holds, so this wait lasts for the whole of `after`.
    waitUntil([] { return false; }, after);
    return longest;
}

TEST_F(RecordListScreenTest, ALockHeldByAnotherProgramNeitherStopsTheWindowNorEmptiesTheList)
{
    storeRecord("Plant room", 1);
    showList();
    rebuild();
    ASSERT_EQ(table().numberOfRows(), 1);
    // Stored before the lock is taken and without a rebuild: the database has two records, the
    // list one. This tells a kept list (1 row) from an emptied one (0) and from a fresh read (2).
    storeRecord("Kitchen", 2);

    LockingProgram other(documents.database());
    ASSERT_TRUE(other.holding());
    // A loaded machine may pause the loop now and then, never for the lock's whole time.
    EXPECT_LT(longestPause(rebuild, std::chrono::milliseconds(1000)), 500);
    EXPECT_EQ(table().numberOfRows(), 1) << "what the list had stays while the lock is held";
    EXPECT_EQ(ui::Alert::current(), nullptr);
    other.release();
    // No second notification is posted; the list has to repeat the read by itself.
    ASSERT_TRUE(waitUntil([&] { return table().numberOfRows() == 2; }, std::chrono::seconds(3)))
        << "the read is tried again once the lock is gone";
    EXPECT_EQ(ui::Alert::current(), nullptr);

    // This lock is not released while the test waits, so the repeated reads have to end, and with
    // a message.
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
