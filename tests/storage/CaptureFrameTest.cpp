// The frame kept beside each capture, in its own table of the same database.
#include "storage/ServiceDao.h"

#include "tests/storage/LogCapture.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace norvalis::test {
namespace {

// Holds no captureframe table. Its one measurement gets dataId 1 from AUTOINCREMENT, and the last
// test counts on that number.
constexpr const char* kOldDatabase =
    "CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,recordId INTEGER, "
    "dataName varchar(30), function varchar(30), parameters varchar(30), result varchar(30), "
    "dateTime varchar(30), comments varchar(30), recordName varchar(30));\n"
    "CREATE TABLE recordfrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,company varchar(30), "
    "operators varchar(30), addres varchar(30), startTime varchar(30), endTime varchar(20), "
    "dates varchar(20), samples INTEGER, serial varchar(20), projectname varchar(30));\n"
    "INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, comments, recordName) "
    "VALUES (0, 'S_1', 'INSULATION', '500', '>999MΩ', '2014-05-12 10:11:12', ' ', '');\n";

// The dataId of 0 is a placeholder: a stored frame comes back with the id of its measurement, so a
// test copies this value and sets dataId before it compares.
const CaptureFrame kFrame{0, "7e0d1e020000000155aa32" + std::string(50, '0'), "2026-12-18T10:11:12.345Z"};

// Stores one capture without a frame and one with it, so that a frame filed under the wrong id, or
// a delete that reaches too far, would show.
TEST(CaptureFrame, ACaptureKeepsItsFrameAndADeleteRemovesIt)
{
    TempDocuments documents;
    ServiceDao dao;
    const int plain = dao.addMeasureForm(SampleData::capture(1));
    const int framed = dao.addMeasureForm(SampleData::capture(2), kFrame);
    ASSERT_GT(framed, plain);

    CaptureFrame expected = kFrame;
    expected.dataId = framed;
    EXPECT_EQ(dao.findCaptureFrame(framed), expected);
    EXPECT_EQ(dao.findCaptureFrame(plain), std::nullopt) << "captured without a frame";
    EXPECT_EQ(dao.findMeasureofDataId(framed).at(0).result(), "2.4ms") << "the measurement itself as always";

    // A separate connection reads the file, so this check does not lean on ServiceDao reading back
    // its own writes.
    PeerConnection peer(documents.database());
    EXPECT_EQ(peer.scalar("SELECT frame || '|' || receivedAt FROM captureframe WHERE dataId = " +
                          std::to_string(framed)),
              kFrame.frame + "|" + kFrame.receivedAt);

    // Only the measurement is deleted by id; its frame row must go with it, while the count of 1
    // shows that the unframed capture stays.
    ASSERT_TRUE(dao.DeleteMeasureFormData(framed));
    EXPECT_EQ(dao.findCaptureFrame(framed), std::nullopt);
    EXPECT_EQ(peer.scalar("SELECT count(*) FROM captureframe"), "0");
    EXPECT_EQ(peer.scalar("SELECT count(*) FROM measurefrom"), "1");
}

// The trigger aborts every insert into captureframe. The call must then return 0, which no stored
// row can have as its id here, and leave no measurement behind.
TEST(CaptureFrame, AFrameThatCannotBeStoredTakesItsMeasurementWithIt)
{
    TempDocuments documents;
    ServiceDao dao;
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("CREATE TRIGGER refuse BEFORE INSERT ON captureframe "
                          "BEGIN SELECT RAISE(ABORT, 'no frames today'); END"));
    LogCapture log;
    EXPECT_EQ(dao.addMeasureForm(SampleData::capture(1), kFrame), 0);
    EXPECT_TRUE(log.has({"数据操作失败", "no frames today"}));
    EXPECT_EQ(peer.scalar("SELECT count(*) FROM measurefrom"), "0") << "both or neither";
    // The same ServiceDao must work again once the trigger is gone, so a failed capture may not
    // leave it stuck in a half-finished transaction.
    ASSERT_TRUE(peer.exec("DROP TRIGGER refuse"));
    EXPECT_GT(dao.addMeasureForm(SampleData::capture(1), kFrame), 0) << "the next capture is stored";
}

// Exercises the rollback. addMeasureForm returns a real id while the transaction is open, but it
// must not commit on its own there, or the caller's rollback could no longer remove the
// measurement and its frame.
TEST(CaptureFrame, InsideTheCallersTransactionItCommitsOrRollsBackWithIt)
{
    TempDocuments documents;
    ServiceDao dao;
    ASSERT_TRUE(dao.beginTransaction());
    const int dataId = dao.addMeasureForm(SampleData::capture(1), kFrame);
    ASSERT_GT(dataId, 0);
    ASSERT_TRUE(dao.rollback());
    EXPECT_TRUE(dao.findMeasureForm(true).empty());
    EXPECT_EQ(dao.findCaptureFrame(dataId), std::nullopt);
}

TEST(CaptureFrame, ADatabaseFromBeforeFramesOpensAndListsAsBefore)
{
    TempDocuments documents;
    // The file as earlier versions left it, made by the sqlite3 program: the two tables and a capture.
    const std::filesystem::path script = documents.folder() / "old.sql";
    // The temporary stream is closed at the end of this statement, so the whole script is in the
    // file before the shell reads it.
    std::ofstream(script) << kOldDatabase;
    ASSERT_EQ(std::system(("sqlite3 -batch " + documents.database().string() + " < " + script.string()).c_str()), 0);
    LogCapture log;
    {
        // The inner scope ends the read-only ServiceDao before the file is inspected and then
        // opened for writing.
        ServiceDao reader(documents.database(), ServiceDao::Access::ReadOnly);
        const std::vector<MeasureData> listed = reader.findMeasureForm(true);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].result(), ">999MΩ");
        EXPECT_EQ(reader.findCaptureFrame(listed[0].dataId()), std::nullopt);
    }
    // The message after the check is built only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.lines().empty()) << "a missing frame table is no error: " << log.lines().front();
    EXPECT_EQ(PeerConnection(documents.database()).scalar("SELECT count(*) FROM sqlite_master WHERE name = 'captureframe'"),
              "0") << "a listing leaves the file alone";

    ServiceDao writer(documents.database());
    EXPECT_EQ(writer.findMeasureForm(true).size(), 1u);
    EXPECT_EQ(writer.findCaptureFrame(1), std::nullopt);
    const int next = writer.addMeasureForm(SampleData::capture(2), kFrame);
    // The old row holds dataId 1, so the next capture gets 2; its frame can be stored although the
    // file came without a table for it.
    EXPECT_EQ(next, 2);
    EXPECT_TRUE(writer.findCaptureFrame(next));
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace norvalis::test
