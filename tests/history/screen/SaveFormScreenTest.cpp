// The save form end to end: readings captured on the live screen (and some left unsaved by an
// earlier run) become one saved record on a real database; a failed save keeps everything.
#include "history/SaveDataViewController.h"

#include "live/SideBarDirection.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "storage/ServiceDao.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/live/model/Readings.h"
#include "tests/platform/support/NotificationRecorder.h"
#include "tests/storage/LockingProgram.h"
#include "tests/storage/ReadOnlyFile.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace norvalis::test {
namespace {

// Keeps what the tests share: a live screen that already holds two captures with the form opened
// over it, and recorders for the two notifications a successful save posts. GoogleTest builds a
// new fixture for each test, so the recorded counts start at zero.
class SaveFormScreenTest : public HistoryScreenTest {
protected:
    // Two readings captured on the live screen, then the form opened over it.
    SaveDataViewController& openWithCaptures()
    {
        load();
        show({earthReading()});
        tapRecord();
        show({loopReading()});
        tapRecord();
        EXPECT_EQ(screen->array().size(), 2u);
        // A value other than 0, so that a test can tell whether the save set it back: 0 after a
        // successful save, still 2 after a failed one.
        sideBarDirection = 2;
        auto* form = new SaveDataViewController;
        screen->presentModal(form, false);
        EXPECT_EQ(top(), form);
        return *form;
    }
    void tapSave(SaveDataViewController& form)
    {
        ui::Button& save = *form.saveButton();
        ui::test::click(save, save.rect().center());
    }
    void type(ui::TextField& field, const QString& text) { QTest::keyClicks(&field, text); }

    NotificationRecorder homeBack{"NSHomeBackBg"};
    NotificationRecorder clearTable{"NSClearTable"};
};

TEST_F(SaveFormScreenTest, AllFieldsEmptyWithReadingsLeftByAnEarlierRun)
{
    {
        // Stores one reading that belongs to no record, as an earlier run would leave it. The
        // inner block ends this DAO's life before the form opens.
        ServiceDao earlier(documents.database());
        MeasureData measure;
        measure.setDataName("S_1");
        measure.setFunction("VOLT");
        measure.setResult("230V");
        measure.setDateTime("2014-05-11 09:00:01");
        measure.setComments(" ");
        ASSERT_GT(earlier.addMeasureForm(measure), 0);
    }
    SaveDataViewController& form = openWithCaptures();
    // The live list holds two readings, as openWithCaptures checks, yet the form counts three: the
    // stored one from the earlier run plus the two captures.
    EXPECT_EQ(form.number(), 3);
    EXPECT_EQ(form.sample()->text(), "3");
    EXPECT_EQ(form.startTime()->text(), "2014-05-11 09:00:01") << "the oldest unsaved capture starts the session";
    EXPECT_EQ(form.projectName()->placeholder(), "project");
    EXPECT_EQ(form.company()->placeholder(), "Tarsel");
    EXPECT_EQ(form.address()->placeholder(), "Corvella");
    EXPECT_EQ(form.operators()->placeholder(), "Olvan");
    EXPECT_EQ(form.serialNumber()->placeholder(), "12");
    screenshot("save-form.png");

    tapSave(form);
    // Compares addresses without reading through form, which may already be deleted once it has
    // closed.
    EXPECT_NE(top(), &form) << "the form closed";
    EXPECT_EQ(homeBack.received.size(), 1u);
    EXPECT_EQ(clearTable.received.size(), 1u);
    EXPECT_EQ(sideBarDirection, 0);
    EXPECT_TRUE(screen->array().empty()) << "the live session list was cleared";

    ServiceDao dao(documents.database());
    const std::vector<RecordData> records = dao.findRecordForm();
    ASSERT_EQ(records.size(), 1u);
    const RecordData& red = records[0];
    // Placeholders are hints and are not saved. A project name left empty is stored as one space,
    // the other empty fields as three dashes.
    EXPECT_EQ(red.projectName(), " ");
    EXPECT_EQ(red.company(), "---");
    EXPECT_EQ(red.addres(), "---");
    EXPECT_EQ(red.operators(), "---");
    EXPECT_EQ(red.serial(), "---");
    EXPECT_EQ(red.startTime(), "2014-05-11 09:00:01");
    // The session's start is stored a second time in two parts: "2014-05-11 09:00:01" splits after
    // its eleventh character, so endTime gets the date with the trailing space and dates gets the
    // time.
    EXPECT_EQ(red.endTime(), "2014-05-11 ");
    EXPECT_EQ(red.dates(), "09:00:01");
    EXPECT_EQ(red.samples(), 3);
    // Attaching covers the older reading too, 1 + 2 = 3, and each reading takes over the record's
    // project name.
    const std::vector<MeasureData> attached = dao.findMeasureofId(red.recordId());
    ASSERT_EQ(attached.size(), 3u);
    for (const MeasureData& measure : attached)
        EXPECT_EQ(measure.recordName(), " ");
    EXPECT_TRUE(dao.findMeasureForm(false).empty());
}

TEST_F(SaveFormScreenTest, TypedTextsAreStoredAsTypedSpacesIncluded)
{
    SaveDataViewController& form = openWithCaptures();
    // Three spaces, so that the result differs from the single space stored for an empty field:
    // trimmed input would show up here.
    type(*form.projectName(), "   ");
    type(*form.company(), "Tarsel Elektro");
    type(*form.address(), "Corvella 3, Nord");
    type(*form.operators(), "Olvan");
    type(*form.serialNumber(), "QV-12");
    // The return key closes the keyboard.
    form.serialNumber()->setFocus();
    QTest::keyClick(form.serialNumber(), Qt::Key_Return);
    EXPECT_FALSE(form.serialNumber()->hasFocus());
    tapSave(form);

    ServiceDao dao(documents.database());
    const std::vector<RecordData> records = dao.findRecordForm();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].projectName(), "   ");
    EXPECT_EQ(records[0].company(), "Tarsel Elektro");
    EXPECT_EQ(records[0].addres(), "Corvella 3, Nord");
    EXPECT_EQ(records[0].operators(), "Olvan");
    EXPECT_EQ(records[0].serial(), "QV-12");
    EXPECT_EQ(records[0].samples(), 2);
    for (const MeasureData& measure : dao.findMeasureofId(records[0].recordId()))
        EXPECT_EQ(measure.recordName(), "   ");
}

// The back button and Escape (also while typing) close the form without saving: the captures
// stay unsaved in the session, as they were.
TEST_F(SaveFormScreenTest, BackAndEscapeCloseTheFormWithoutSaving)
{
    SaveDataViewController& form = openWithCaptures();
    ASSERT_NE(form.backButton(), nullptr);
    EXPECT_EQ(form.backButton()->accessibleName(), "Back");
    EXPECT_LT(form.backButton()->x(), form.saveButton()->x());
    screenshot("save-form-back.png");
    ui::test::click(*form.backButton(), form.backButton()->rect().center());
    flushDeletes();
    EXPECT_EQ(top(), screen);

    // Opened directly, since openWithCaptures would capture two more readings and spoil the counts
    // of 2 below.
    auto* again = new SaveDataViewController;
    screen->presentModal(again, false);
    again->projectName()->setFocus();
    // The typed letter shows that key events reach the focused field, so the Escape that follows
    // is pressed while typing.
    ui::test::key(Qt::Key_P);
    EXPECT_EQ(again->projectName()->text(), "p");
    ui::test::key(Qt::Key_Escape);
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(ServiceDao(documents.database()).findRecordForm().empty());
    EXPECT_EQ(storedUnsaved().size(), 2u);
    EXPECT_EQ(screen->array().size(), 2u);
    EXPECT_TRUE(clearTable.received.empty());
}

TEST_F(SaveFormScreenTest, AFailedSaveKeepsTheFormTheListAndTheDatabase)
{
    SaveDataViewController& form = openWithCaptures();
    type(*form.projectName(), "Plant room");
    // Taken after typing and before the file becomes read-only, so that the comparison further
    // down shows a failed save leaves nothing half written.
    const std::string before = snapshot();
    if (!makeDatabaseReadOnly())
        GTEST_SKIP() << "no way to make the database read-only here";

    tapSave(form);
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    EXPECT_EQ(alert->message(), SaveDataViewController::kNotSavedMessage);
    screenshot("save-form-failed.png");
    EXPECT_EQ(top(), &form) << "the form stays open";
    EXPECT_EQ(form.projectName()->text(), "Plant room");
    // Nothing that follows a successful save may happen here: no notifications, no reset of
    // sideBarDirection and no emptied list.
    EXPECT_TRUE(homeBack.received.empty());
    EXPECT_TRUE(clearTable.received.empty());
    EXPECT_EQ(sideBarDirection, 2);
    EXPECT_EQ(screen->array().size(), 2u);
    EXPECT_NE(logIndex("save form: the record was not saved"), -1);

    // Escape closes only the alert. Once the file can be written again, the same form saves what
    // was typed.
    ui::test::key(Qt::Key_Escape);
    EXPECT_EQ(ui::Alert::current(), nullptr);
    EXPECT_EQ(top(), &form);
    ASSERT_TRUE(setReadOnly(documents.database(), false));
    // The file was made writable directly, so the fixture's own flag has to follow.
    readOnly_ = false;
    EXPECT_EQ(snapshot(), before);
    tapSave(form);
    EXPECT_NE(top(), &form);
    ServiceDao dao(documents.database());
    ASSERT_EQ(dao.findRecordForm().size(), 1u);
    EXPECT_EQ(dao.findRecordForm()[0].projectName(), "Plant room");
    EXPECT_EQ(dao.findMeasureofId(dao.findRecordForm()[0].recordId()).size(), 2u);
}

TEST_F(SaveFormScreenTest, ASaveThatMeetsALockIsTriedAgainWithoutStoppingTheWindow)
{
    SaveDataViewController& form = openWithCaptures();
    LockingProgram other(documents.database());
    ASSERT_TRUE(other.holding());
    QElapsedTimer clock;
    clock.start();
    tapSave(form);
    // The lock is released only further down, so a save that waited for it inside the click could
    // not return quickly; the short time shows the retry happens later, from the event loop.
    EXPECT_LT(clock.elapsed(), 1000) << "the tap waited for the lock";
    EXPECT_EQ(top(), &form) << "the form stays while the lock is held";
    // Unlike a read-only file, a lock raises no alert, because the save is still being tried.
    EXPECT_EQ(ui::Alert::current(), nullptr);
    other.release();
    ASSERT_TRUE(waitUntil([&] { return top() != &form; }, std::chrono::seconds(3))) << "saved once the lock went";
    ServiceDao dao(documents.database());
    // One record with two readings: the attempts made while the file was locked left no
    // duplicates.
    ASSERT_EQ(dao.findRecordForm().size(), 1u);
    EXPECT_EQ(dao.findMeasureofId(dao.findRecordForm()[0].recordId()).size(), 2u);
}

} // namespace
} // namespace norvalis::test
