// One electrician's way through the history screens, as the proof asks: capture on the
// live screen, save, find the record in the list (rebuilt twice), open its report and a
// measurement's detail, go back, delete it. A picture of each screen on the way.
#include "history/HistoryCellViewController.h"
#include "history/HistoryViewController.h"
#include "history/RightSideBarViewController.h"
#include "history/SaveDataViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TextField.h"
#include "storage/ServiceDao.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/live/model/Readings.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace norvalis::test {
namespace {

using JourneyScreenTest = HistoryScreenTest;

void tap(ui::Button& button)
{
    ui::test::click(button, button.rect().center());
}

TEST_F(JourneyScreenTest, CaptureSaveFindOpenDetailDelete)
{
    load();
    show({earthReading()});
    tapRecord();
    show({insulationReading()});
    tapRecord();
    show({loopReading()});
    tapRecord();
    screenshot("journey-1-live.png");

    auto* form = new SaveDataViewController;
    screen->presentModal(form, false);
    QTest::keyClicks(form->projectName(), "Plant room 2");
    QTest::keyClicks(form->company(), "Tarsel Elektro");
    screenshot("journey-2-save-form.png");
    tap(*form->saveButton());
    ASSERT_EQ(top(), screen) << "the form closed";
    EXPECT_TRUE(screen->array().empty());

    // The container's right side bar stands in here as a screen over the live one.
    auto* list = new RightSideBarViewController;
    screen->presentModal(list, false);
    NotificationCenter::defaultCenter().postNotificationName("NSRecordData");
    NotificationCenter::defaultCenter().postNotificationName("NSRecordData");
    ui::Table& rows = *list->tableView();
    ASSERT_EQ(rows.numberOfRows(), 1);
    EXPECT_EQ(rowText(rows, 0, 1), "Plant room 2");
    EXPECT_EQ(rowText(rows, 0, 2), "samples:  3");
    screenshot("journey-3-record-list.png");

    tapRow(rows, 0);
    auto* report = qobject_cast<HistoryViewController*>(top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->historyTitle()->text(), "Plant room 2");
    ASSERT_EQ(report->tableView()->numberOfRows(), 3);
    EXPECT_EQ(rowText(*report->tableView(), 1, 1), "S_2");
    screenshot("journey-4-report.png");

    tapRow(*report->tableView(), 1);
    auto* detail = qobject_cast<HistoryCellViewController*>(top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(rowText(*detail->tableView(), 0, 2), "S_2");
    EXPECT_EQ(rowText(*detail->tableView(), 1, 2), report->arrays()[1].function());
    screenshot("journey-5-detail.png");

    tap(*detail->backButton());
    ASSERT_EQ(top(), report);
    tap(*report->backButton());
    ASSERT_EQ(top(), list);

    swipeRow(rows, 0);
    ui::test::click(*rows.deleteButton(), rows.deleteButton()->rect().center());
    EXPECT_EQ(rows.numberOfRows(), 0);
    screenshot("journey-6-deleted.png");
    ServiceDao dao(documents.database());
    EXPECT_TRUE(dao.findRecordForm().empty());
    EXPECT_TRUE(dao.findMeasureForm(true).empty());
}

} // namespace
} // namespace norvalis::test
