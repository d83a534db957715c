/*
 * Follows a reading from DisplayModel through MeasurementCapture into the database, and reads it
 * back over a separate ServiceDao connection. The capture tests cover naming, refused inserts,
 * locks held by another connection, received frames, comments and verdicts. A capture that meets a
 * lock is queued and finished later by retryWaiting(), so several tests depend on the order of
 * reading, capture, commit and retry. The remaining tests cover time texts, table cell heights,
 * and when a live verdict changes. A GUI application is set up for the whole run, because heights
 * are measured with real fonts.
 */
#include "live/model/DisplayModel.h"
#include "live/model/MeasurementCapture.h"
#include "live/model/RcdSequence.h"
#include "live/model/SessionRowHeights.h"
#include "live/model/SessionTableLayout.h"
#include "live/model/LiveVerdict.h"
#include "live/model/StoredVerdict.h"
#include "verdict/ReadingJudge.h"
#include "platform/SharedState.h"
#include "storage/ServiceDao.h"
#include "tests/live/model/Readings.h"
#include "tests/storage/TempDocuments.h"

#include <QDateTime>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace norvalis {
namespace {

using namespace norvalis::test;

// Text measurement needs a GUI application (off-screen in tests).
// Settings naming only the protective device.
VerdictSettings settingsFor(const char* device)
{
    // The other settings keep their defaults, which is why the stored settings text further down
    // also holds rcdRatedCurrent=30.
    VerdictSettings settings;
    settings.protectiveDevice = ProtectiveDeviceSetting(device);
    return settings;
}

// An L-PE loop of 0.48 Ω: within a B32's limit, over a D32's.
ReadingRecord loopOfPointFourEightOhm()
{
    ReadingRecord reading = loopReading();
    reading.iSubFunc = 0; // L-PE
    // The number and its text change together so that the record does not contradict itself.
    reading.ValData1.ValD1 = 0.48;
    reading.ValData1.strValD1 = "0.48";
    reading.ValData1.strUnitD1 = "Ω";
    return reading;
}

// Creates the application once before the first test and destroys it after the last one, as Qt
// allows one application object at a time.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Qt picks its platform plugin while the application is constructed, so this must come
        // first. A platform already chosen in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // members and not locals of SetUp(). They are declared before app_ and therefore outlive it.
    int argc_ = 1;
    // A writable array, since argv holds char* and a string literal may not be modified.
    char name_[16] = "live_model";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};
// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment and deletes it, so nothing here may.
[[maybe_unused]] auto* const gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The member order matters: capture is built on *dao and dao on a path in documents, and members
// are destroyed in reverse, so each goes before what it uses.
class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The RCD sequence values are globals, so without this an earlier test could change how
        // the model reads this one's readings.
        SharedState::resetAll();
        dao = std::make_unique<ServiceDao>(documents.database());
        capture = std::make_unique<MeasurementCapture>(*dao);
    }
    // Opens a new connection for each call, so the tests see what reached the file and not what
    // the capture object remembers.
    std::vector<MeasureData> unsaved() { return ServiceDao(documents.database()).findMeasureForm(false); }

    TempDocuments documents;
    std::unique_ptr<ServiceDao> dao;
    std::unique_ptr<MeasurementCapture> capture;
    DisplayModel model;
};

// Checks the shape only: 2014-99-99 99:99:99 would match as well.
bool isDateTimeText(const std::string& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    return pattern.match(QString::fromStdString(text)).hasMatch();
}

TEST_F(Capture, storesEveryCaptureAsAnUnsavedMeasurement)
{
    // One reading is captured twice on purpose. A repeated capture is a measurement of its own and
    // is not dropped as a duplicate.
    model.didReceive7310Data(insulationReading(), true);
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);

    const auto& rows = capture->rows();
    ASSERT_EQ(rows.size(), 2u);
    const auto stored = unsaved();
    // The loop below indexes both lists with the same i, so unequal sizes must end the test here.
    ASSERT_EQ(stored.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Names count from 1 while rows count from 0, so row 0 is S_1 and row 1 is S_2.
        const std::string name = "S_" + std::to_string(i + 1);
        EXPECT_EQ(rows[i].dataName, name);
        EXPECT_EQ(rows[i].function, "INSULATION");
        EXPECT_EQ(rows[i].parameters, "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ");
        EXPECT_EQ(rows[i].result, "25.3MΩ,512V");
        // A capture without a comment carries one blank, not an empty text, in the row and in the
        // store.
        EXPECT_EQ(rows[i].comments, " ");
        EXPECT_TRUE(isDateTimeText(rows[i].dateTime)) << rows[i].dateTime;

        const MeasureData& m = stored[i];
        // Together with the empty record name below, this is how a measurement looks that belongs
        // to no record yet.
        EXPECT_EQ(m.recordId(), 0);
        EXPECT_EQ(m.dataName(), name);
        EXPECT_EQ(m.function(), rows[i].function);
        EXPECT_EQ(m.parameters(), rows[i].parameters);
        EXPECT_EQ(m.result(), rows[i].result);
        EXPECT_EQ(m.dateTime(), rows[i].dateTime);
        EXPECT_EQ(m.comments(), " ");
        EXPECT_EQ(m.recordName(), "");
    }
    // med() follows the newest capture and carries the id that the database gave it.
    EXPECT_EQ(capture->med().dataId(), stored[1].dataId());
}

TEST_F(Capture, nothingToCaptureWithoutADecodedReading)
{
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::NothingToCapture);
    model.didReceive7310Data(earthReading(), true);
    // An undecoded reading replaces the earth reading before it, so the older values must not be
    // captured in its place.
    model.didReceive7310Data(ReadingRecord{}, true);
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::NothingToCapture);
    EXPECT_TRUE(capture->rows().empty());
    EXPECT_TRUE(unsaved().empty());
}

TEST_F(Capture, clearingRestartsTheNamesButKeepsTheStore)
{
    model.didReceive7310Data(earthReading(), true);
    capture->capture(model);
    capture->capture(model);
    // Only the session's rows and its name counter start again. The store then holds S_1, S_2 and
    // S_1, so a data name does not identify a stored measurement; the data id does.
    capture->clear();
    EXPECT_TRUE(capture->rows().empty());
    model.didReceive7310Data(voltageReading(), true);
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);
    ASSERT_EQ(capture->rows().size(), 1u);
    EXPECT_EQ(capture->rows()[0].dataName, "S_1");
    EXPECT_EQ(capture->rows()[0].result, "230V,50.0HZ,L-PE=231V,N-PE=2V,L-N=229V");
    const auto stored = unsaved();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].dataName(), "S_1");
    EXPECT_EQ(stored[2].function(), "VOLTAGE/PHASE,Voltage");
}

TEST_F(Capture, aReadingThatCannotBeStoredAddsNoRow)
{
    ServiceDao peer(documents.database());
    // The trigger makes each insert fail with an error that is not a lock. That is why the outcome
    // is NotStored at once and not Waiting.
    ASSERT_TRUE(peer.execSql("CREATE TRIGGER refuse BEFORE INSERT ON measurefrom "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    model.didReceive7310Data(earthReading(), true);
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::NotStored);
    EXPECT_TRUE(capture->rows().empty());

    ASSERT_TRUE(peer.execSql("DROP TRIGGER refuse"));
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);
    ASSERT_EQ(capture->rows().size(), 1u);
    // The refused capture used up no name, so the first one that succeeds is still S_1.
    EXPECT_EQ(capture->rows()[0].dataName, "S_1");
    EXPECT_EQ(unsaved().size(), 1u);
}

// Another program's write transaction holds the lock meanwhile.
TEST_F(Capture, aCaptureThatMeetsALockWaitsWithoutStoppingAndIsStoredInOrderOnceItIsFree)
{
    // Far longer than the test runs, so neither capture can expire before the commit.
    capture->setLockWait(std::chrono::seconds(30));
    ServiceDao other(documents.database());
    // Keeps other connections from writing until the COMMIT below.
    ASSERT_TRUE(other.execSql("BEGIN EXCLUSIVE"));
    const auto start = std::chrono::steady_clock::now();
    model.didReceive7310Data(earthReading(), true);
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::Waiting);
    // Replaces the reading in the model while the first capture is still waiting. The first must
    // therefore hold its own copy of the texts, or both rows would show the voltage.
    model.didReceive7310Data(voltageReading(), true);
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::Waiting);
    // The result lists only captures that were settled by this call. While the lock is held there
    // are none, and both stay queued.
    EXPECT_TRUE(capture->retryWaiting().empty());
    // The busy wait inside SQLite would have held the caller for seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(capture->rows().empty());

    ASSERT_TRUE(other.execSql("COMMIT"));
    using Outcome = MeasurementCapture::Outcome;
    // One outcome for each settled capture, oldest first.
    EXPECT_EQ(capture->retryWaiting(), (std::vector<Outcome>{Outcome::Stored, Outcome::Stored}));
    EXPECT_FALSE(capture->waiting());
    ASSERT_EQ(capture->rows().size(), 2u);
    // Names are given in the order of capture although both were stored late.
    EXPECT_EQ(capture->rows()[0].dataName, "S_1");
    EXPECT_NE(capture->rows()[0].function, "VOLTAGE/PHASE,Voltage");
    EXPECT_EQ(capture->rows()[1].dataName, "S_2");
    EXPECT_EQ(capture->rows()[1].function, "VOLTAGE/PHASE,Voltage");
    const std::vector<MeasureData> stored = unsaved();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].dataName(), "S_1");
    EXPECT_EQ(stored[0].function(), capture->rows()[0].function);
    EXPECT_EQ(stored[1].function(), capture->rows()[1].function);
}

// Each capture keeps the frame of the reading it stored, also when it had to wait for a lock.
TEST_F(Capture, eachCaptureKeepsTheFrameOfItsReading)
{
    capture->setLockWait(std::chrono::seconds(30));
    // Each frame is 6 + 66 = 72 characters. Different filler digits make it visible if a frame
    // ends up with the wrong measurement.
    const std::string earthFrame = "7e0d1e" + std::string(66, '1');
    const std::string voltageFrame = "7e0d1e" + std::string(66, '4');
    capture->frameReceived(earthFrame);
    model.didReceive7310Data(earthReading(), true);
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);

    ServiceDao other(documents.database());
    ASSERT_TRUE(other.execSql("BEGIN EXCLUSIVE"));
    // The frame is announced before its capture, which takes the latest one known at that moment.
    capture->frameReceived(voltageFrame);
    model.didReceive7310Data(voltageReading(), true);
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Waiting);
    // If the waiting capture looked up its frame only when stored, it would get this one and the
    // check on stored[1] would fail.
    capture->frameReceived(earthFrame); // a later reading while the capture waits
    ASSERT_TRUE(other.execSql("COMMIT"));
    ASSERT_EQ(capture->retryWaiting(), std::vector<MeasurementCapture::Outcome>{MeasurementCapture::Outcome::Stored});

    // Withdraws the last frame, so the third capture has none to keep and must not inherit the
    // earth frame.
    capture->frameReceived("");
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);

    const std::vector<MeasureData> stored = unsaved();
    ASSERT_EQ(stored.size(), 3u);
    ServiceDao reader(documents.database());
    // value() throws when no frame was stored, which fails the test instead of reading an empty
    // optional.
    EXPECT_EQ(reader.findCaptureFrame(stored[0].dataId()).value().frame, earthFrame);
    EXPECT_EQ(reader.findCaptureFrame(stored[1].dataId()).value().frame, voltageFrame);
    EXPECT_FALSE(reader.findCaptureFrame(stored[2].dataId())) << "no frame known";
    static const QRegularExpression utc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    EXPECT_TRUE(utc.match(QString::fromStdString(reader.findCaptureFrame(stored[0].dataId())->receivedAt)).hasMatch());
}

// A capture stores when its frame was received, not when it was captured: UTC with milliseconds.
TEST_F(Capture, aCaptureStoresTheTimeItsFrameWasReceived)
{
    struct Case {
        std::int64_t msecs;
        const char* text;
    };
    // The cases are the epoch itself, a leap day in a century year (2000 is divisible by 400), an
    // ordinary time, and the last millisecond that fits a four-digit year. The fractions 000, 345
    // and 999 show that milliseconds are padded to three digits and not rounded up.
    for (const Case& c : {Case{0, "1970-01-01T00:00:00.000Z"}, Case{951782400999, "2000-02-29T00:00:00.999Z"},
                          Case{1797768672345, "2026-12-20T12:11:12.345Z"},
                          Case{253402300799999, "9999-12-31T23:59:59.999Z"}})
        EXPECT_EQ(MeasurementCapture::receivedAtText(c.msecs), c.text);

    // The two texts bracket the moment of reception. They have a fixed width with the largest unit
    // first, so comparing them as strings compares the times.
    const std::string before = MeasurementCapture::receivedAtText(QDateTime::currentMSecsSinceEpoch());
    capture->frameReceived("7e0d1e" + std::string(66, '1'));
    const std::string after = MeasurementCapture::receivedAtText(QDateTime::currentMSecsSinceEpoch());
    model.didReceive7310Data(earthReading(), true);
    // Moves the capture clearly past the upper bound. If the time of capture were stored, it would
    // lie about 50 ms after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);
    const std::string stored = ServiceDao(documents.database()).findCaptureFrame(unsaved().at(0).dataId()).value().receivedAt;
    EXPECT_LE(before, stored);
    EXPECT_LE(stored, after) << "the time of the capture, 50 ms later";
}

TEST_F(Capture, aLockHeldPastTheWaitFailsThatCaptureAndTheNextOneStillGoesIn)
{
    ServiceDao other(documents.database());
    ASSERT_TRUE(other.execSql("BEGIN EXCLUSIVE"));
    // The limit belongs to the capture taken while it is set: zero for this one, 30 seconds for
    // the next. Raising it later does not rescue the first.
    capture->setLockWait(std::chrono::milliseconds(0));
    model.didReceive7310Data(earthReading(), true);
    // Even with no time to wait the lock is reported as Waiting; the failure comes out of the next
    // retryWaiting().
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::Waiting);
    capture->setLockWait(std::chrono::seconds(30));
    model.didReceive7310Data(voltageReading(), true);
    EXPECT_EQ(capture->capture(model), MeasurementCapture::Outcome::Waiting);
    using Outcome = MeasurementCapture::Outcome;
    // Just the expired capture is settled. It leaves the queue, so it cannot block the one behind
    // it, which still has time left.
    EXPECT_EQ(capture->retryWaiting(), std::vector<Outcome>{Outcome::NotStored});
    EXPECT_TRUE(capture->waiting());

    ASSERT_TRUE(other.execSql("COMMIT"));
    EXPECT_EQ(capture->retryWaiting(), std::vector<Outcome>{Outcome::Stored});
    ASSERT_EQ(capture->rows().size(), 1u);
    // The failed capture took no name, so the voltage reading becomes S_1.
    EXPECT_EQ(capture->rows()[0].dataName, "S_1");
    EXPECT_EQ(capture->rows()[0].function, "VOLTAGE/PHASE,Voltage");
    EXPECT_EQ(unsaved().size(), 1u);
}

TEST(CaptureTime, calendarYearAndTwentyFourHourClock)
{
    // The dates near New Year tell the calendar year from the ISO week year: 2014-12-30 lies in
    // week 1 of 2015, and 2016-01-01 in week 53 of 2015. The hours 23 and 0 would come out as 11
    // and 12 on a twelve-hour clock.
    const std::pair<QDateTime, const char*> cases[] = {
        {QDateTime(QDate(2014, 12, 30), QTime(23, 59, 59)), "2014-12-30 23:59:59"},
        {QDateTime(QDate(2016, 1, 1), QTime(0, 0, 0)), "2016-01-01 00:00:00"},
        {QDateTime(QDate(2014, 5, 12), QTime(10, 11, 12)), "2014-05-12 10:11:12"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(MeasurementCapture::dateTimeText(time), text);
}

TEST(CaptureTime, nowIsLocalTime)
{
    // The text has whole seconds only, so it may lie up to a second before the moment it was made.
    // One second on either side allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const std::string now = MeasurementCapture::getTimeNow();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // A text without a zone is parsed as local time, so a UTC text would be off by the zone's
    // offset.
    const QDateTime parsed = QDateTime::fromString(QString::fromStdString(now), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(parsed.isValid()) << now;
    EXPECT_LE(before.toSecsSinceEpoch(), parsed.toSecsSinceEpoch());
    EXPECT_GE(after.toSecsSinceEpoch(), parsed.toSecsSinceEpoch());
}

TEST(CellHeight, measuresTheLongerTextInTheCellFont)
{
    // QFontInfo names the font really in use, not the one asked for. With a substitute font the
    // heights below would mean nothing.
    EXPECT_EQ(QFontInfo(SessionTableLayout::cellFont()).family(), QStringLiteral("Liberation Sans"));
    // 20 is the height of a single line and also the least height, as the empty row shows.
    EXPECT_EQ(SessionTableLayout::getCellHeight("", "25.3MΩ,512V"), 20.0f);
    EXPECT_EQ(SessionTableLayout::getCellHeight("", ""), 20.0f);

    // Wide and narrow texts of one length wrap to different heights.
    const std::string wide(40, 'M'), narrow(40, 'i');
    const float wideHeight = SessionTableLayout::getCellHeight("", wide);
    const float narrowHeight = SessionTableLayout::getCellHeight("", narrow);
    // Most checks below tell by the height which of the two texts was measured, so they need these
    // two to differ.
    ASSERT_GT(wideHeight, narrowHeight);
    EXPECT_EQ(SessionTableLayout::getCellHeight(narrow, wide), wideHeight) << "equal lengths measure the result";
    // The same tie turned round: 40 characters against 40 again measures the result, now the
    // narrow one.
    EXPECT_EQ(SessionTableLayout::getCellHeight(wide, narrow), narrowHeight);
    // The parameters win only when strictly longer, here 41 characters against 40. The check after
    // this one has 22 characters in 24 bytes against 23 characters: counting bytes would choose
    // the parameters, counting characters chooses the result.
    EXPECT_EQ(SessionTableLayout::getCellHeight(narrow + "i", wide), SessionTableLayout::getCellHeight("", narrow + "i"));
    // Characters, not bytes: "Ω" is two bytes but one character.
    EXPECT_EQ(SessionTableLayout::getCellHeight(std::string(20, 'i') + "ΩΩ", std::string(23, 'M')),
              SessionTableLayout::getCellHeight("", std::string(23, 'M')));

    // A run without blanks wider than the column still wraps.
    EXPECT_GT(SessionTableLayout::getCellHeight("", "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ"), 30.0f);

    // 200 times 10 characters gives 2000, far more than fits, so the height stops at the upper
    // limit of 300.
    std::string huge;
    for (int i = 0; i < 200; ++i)
        huge += "L-PE=230V ";
    EXPECT_EQ(SessionTableLayout::getCellHeight("", huge), 300.0f);
}

// The verdict goes with its capture, under the settings of that moment; a setting changed
// afterwards judges the next capture, never the stored one.
TEST_F(Capture, eachCaptureKeepsTheVerdictItWasGivenWhenItWasTaken)
{
    const VerdictSettings before = settingsFor("B32");
    const VerdictSettings after = settingsFor("D32");
    ReadingRecord reading = loopOfPointFourEightOhm();
    // The two settings must disagree about this reading. Otherwise the stored verdicts would be
    // equal and the test could not tell which settings were used.
    ASSERT_EQ(ReadingJudge(before).judge(reading).result, Verdict::Result::Pass);
    ASSERT_EQ(ReadingJudge(after).judge(reading).result, Verdict::Result::Fail);

    model.didReceive7310Data(reading, true);
    LiveVerdict live(ReadingJudge{before});
    live.present(reading, model);
    ASSERT_EQ(capture->capture(model, StoredVerdict::of(live)), MeasurementCapture::Outcome::Stored);
    live.setJudge(ReadingJudge{after});
    // Presented again so that the second snapshot is made from the verdict of the new judge.
    live.present(reading, model);
    ASSERT_EQ(capture->capture(model, StoredVerdict::of(live)), MeasurementCapture::Outcome::Stored);

    ServiceDao reader(documents.database());
    const std::vector<MeasureData> stored = unsaved();
    ASSERT_EQ(stored.size(), 2u);
    const std::optional<CaptureVerdict> first = reader.findCaptureVerdict(stored[0].dataId());
    const std::optional<CaptureVerdict> second = reader.findCaptureVerdict(stored[1].dataId());
    // Both are dereferenced below, so a missing verdict must end the test here.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->result, "pass");
    // The settings are kept as one key=value pair a line, so a stored verdict still tells what it
    // was judged by after the settings change.
    EXPECT_EQ(first->settings, "protectiveDevice=B32\nrcdRatedCurrent=30");
    EXPECT_EQ(first->value, "0.48");
    EXPECT_EQ(second->result, "fail");
    EXPECT_EQ(second->settings, "protectiveDevice=D32\nrcdRatedCurrent=30");
    EXPECT_EQ(capture->rows()[0].verdict, first) << "the session row shows what was stored";
    // Turning the stored form back into a verdict must give the same rule as judging the reading
    // directly.
    EXPECT_EQ(StoredVerdict::verdict(*first).rule, ReadingJudge(before).judge(reading).rule);
}

TEST_F(Capture, aCommentIsStoredWithItsRowAndABlankOneIsThePartsBlank)
{
    model.didReceive7310Data(earthReading(), true);
    ASSERT_EQ(capture->capture(model), MeasurementCapture::Outcome::Stored);
    // One call changes both the session row and the stored measurement, and the two checks below
    // look at each.
    ASSERT_TRUE(capture->setComment(0, "Main earth terminal"));
    EXPECT_EQ(capture->rows()[0].comments, "Main earth terminal");
    EXPECT_EQ(unsaved().at(0).comments(), "Main earth terminal");
    // storedComment() turns blanks into the single blank that a capture without a comment has.
    ASSERT_TRUE(capture->setComment(0, MeasurementCapture::storedComment("  ")));
    EXPECT_EQ(unsaved().at(0).comments(), " ");
    // There is one row, so index 1 is just past the end and is refused.
    EXPECT_FALSE(capture->setComment(1, "no such row"));
}

} // namespace
// Kept heights follow the rows: a row whose texts changed (a new session after clearing, a
// shortened table) is measured again, an unchanged one keeps its height.
TEST(CellHeight, keptRowHeightsFollowTheRowsTexts)
{
    const std::string wide(40, 'M'), narrow(40, 'i');
    // Fills only the two texts that the cell height depends on.
    const auto row = [](const std::string& parameters, const std::string& result) {
        CaptureRow captured;
        captured.parameters = parameters;
        captured.result = result;
        return captured;
    };
    const float wideHeight = SessionTableLayout::getCellHeight("", wide);
    const float narrowHeight = SessionTableLayout::getCellHeight("", narrow);
    ASSERT_NE(wideHeight, narrowHeight);

    SessionRowHeights heights;
    EXPECT_EQ(heights.heightOf(0, row("", wide)), wideHeight);
    // Row 2 is asked for before row 1. The gap must not count as measured, so row 1 still gets its
    // real height in the next check.
    EXPECT_EQ(heights.heightOf(2, row("", "25.3MΩ,512V")), 20.0f) << "a row beyond the known ones";
    EXPECT_EQ(heights.heightOf(1, row(narrow, "")), narrowHeight);
    EXPECT_EQ(heights.heightOf(0, row("", wide)), wideHeight);
    // Run in order, each entry being compared with what the one before it left. The result changes
    // first, then the parameters reach a tie of 40 to 40, and then 41 characters beat 40. A kept
    // height that ignored either text would show up here. 41 wide letters are expected to be as
    // high as 40.
    const struct {
        std::size_t index;
        CaptureRow row;
        float height;
    } changes[] = {
        {0, row("", narrow), narrowHeight},       // result changed
        {0, row(wide, narrow), narrowHeight},     // parameters changed, result still longer on a tie
        {0, row(wide + "M", narrow), wideHeight}, // parameters now longer
        {1, row(narrow, wide), wideHeight},
    };
    for (const auto& change : changes)
        EXPECT_EQ(heights.heightOf(change.index, change.row), change.height) << change.index;

    // Forgets row 1 and all after it. Row 0 has the same texts as before and keeps its height,
    // while row 1 is measured from its new texts.
    heights.keepFirst(1);
    EXPECT_EQ(heights.heightOf(0, row(wide + "M", narrow)), wideHeight);
    EXPECT_EQ(heights.heightOf(1, row("", narrow)), narrowHeight);
    heights.keepFirst(0);
    EXPECT_EQ(heights.heightOf(0, row("", "")), 20.0f);
}

} // namespace norvalis

namespace norvalis {
namespace {

// The same reading again keeps its verdict without being judged again; a new judge, a clear
// or another reading is judged anew.
TEST(LiveVerdictTest, aReadingSeenAgainKeepsItsVerdictUntilTheJudgeOrTheReadingChanges)
{
    // The reading of 0.48 Ω passes for the first settings and fails for the second, so a change of
    // judge is visible in the result.
    const VerdictSettings lenient = settingsFor("B32");
    const VerdictSettings strict = settingsFor("D32");
    ReadingRecord reading = loopOfPointFourEightOhm();
    DisplayModel model;
    model.didReceive7310Data(reading, true);

    LiveVerdict live(ReadingJudge{lenient});
    live.present(reading, model);
    EXPECT_EQ(live.verdict().result, Verdict::Result::Pass);
    live.present(reading, model);
    EXPECT_EQ(live.verdict().result, Verdict::Result::Pass);
    // The reading stays the same, so a verdict kept by the reading alone would still say Pass
    // here.
    live.setJudge(ReadingJudge{strict});
    live.present(reading, model);
    EXPECT_EQ(live.verdict().result, Verdict::Result::Fail) << "a new judge judges the same reading";
    live.clear();
    EXPECT_FALSE(live.verdict().judged());
    live.present(reading, model);
    EXPECT_EQ(live.verdict().result, Verdict::Result::Fail) << "judged again after a clear";
    ReadingRecord lower = reading;
    // 0.12 Ω is low enough for the stricter device too, so a verdict left over from 0.48 Ω would
    // be noticed.
    lower.ValData1.ValD1 = 0.12;
    lower.ValData1.strValD1 = "0.12";
    live.present(lower, model);
    EXPECT_EQ(live.verdict().result, Verdict::Result::Pass);
    // Compares the whole verdict and not just Pass, so details left over from the earlier reading
    // would fail.
    EXPECT_EQ(live.verdict(), ReadingJudge(strict).judge(lower));
}

} // namespace
} // namespace norvalis
