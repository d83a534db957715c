// The verdict kept beside each capture, and the comment a user writes on a measurement.
#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"

#include "tests/storage/LogCapture.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace norvalis::test {
namespace {

// The two tables exactly as every copy of the database has them.
constexpr const char* kPartTables =
    "CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,recordId INTEGER, "
    "dataName varchar(30), function varchar(30), parameters varchar(30), result varchar(30), "
    "dateTime varchar(30), comments varchar(30), recordName varchar(30));\n"
    "CREATE TABLE recordfrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,company varchar(30), "
    "operators varchar(30), addres varchar(30), startTime varchar(30), endTime varchar(20), "
    "dates varchar(20), samples INTEGER, serial varchar(20), projectname varchar(30));\n";

// The dataId of 0 is filled in by the store: a verdict is read back with the id of its
// measurement.
const CaptureVerdict kFailed{0, "fail", "412", "ms", "≤ 300 ms", "RCD ×1 ≤ 300 ms", "", "protectiveDevice=B32"};
const CaptureFrame kFrame{0, std::string(72, '0'), "2026-12-18T10:11:12.345Z"};

// What the sqlite3 program prints for a command against the file.
std::string sqlite3Output(const std::filesystem::path& database, const std::string& command)
{
    // Single quotes keep the shell from interpreting the command, so the command itself must not
    // contain one.
    const std::string line = "sqlite3 -batch " + database.string() + " '" + command + "'";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        // fgets returns at most 4095 characters at a time; a longer line arrives in pieces that
        // are joined here.
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            out += buffer.data();
        pclose(pipe);
    }
    return out;
}

// Three captures cover the cases: plain has no verdict, judged has a frame and a verdict, and
// unframed has an empty verdict but no frame. Deleting judged alone, then the record holding the
// other two, shows that both ways of deleting clear the verdicts.
TEST(CaptureVerdict, ACaptureKeepsItsVerdictUntilItsMeasurementOrRecordIsDeleted)
{
    TempDocuments documents;
    ServiceDao dao;
    const std::int64_t plain = dao.addMeasureForm(SampleData::capture(1));
    const std::int64_t judged = dao.addCapture(SampleData::capture(2), kFrame, kFailed);
    // An empty verdict is still stored as a row: the lookup finds it and judged() is false,
    // whereas for plain the lookup finds nothing.
    const std::int64_t unframed = dao.addCapture(SampleData::capture(3), std::nullopt, CaptureVerdict{});
    ASSERT_GT(unframed, judged);

    CaptureVerdict expected = kFailed;
    expected.dataId = judged;
    EXPECT_EQ(dao.findCaptureVerdict(judged), expected);
    EXPECT_TRUE(dao.findCaptureFrame(judged));
    EXPECT_EQ(dao.findCaptureVerdict(plain), std::nullopt) << "captured without a verdict";
    ASSERT_TRUE(dao.findCaptureVerdict(unframed));
    EXPECT_FALSE(dao.findCaptureVerdict(unframed)->judged()) << "no limit is kept as such";
    // The sqlite3 program prints the columns joined by a bar and ends the row with a newline,
    // hence the form of the expected text.
    EXPECT_EQ(sqlite3Output(documents.database(), "SELECT result, value, unit, limitText, rule FROM captureverdict "
                                                  "WHERE dataId = " + std::to_string(judged)),
              "fail|412|ms|≤ 300 ms|RCD ×1 ≤ 300 ms\n");

    ASSERT_TRUE(dao.DeleteMeasureFormData(judged));
    EXPECT_EQ(dao.findCaptureVerdict(judged), std::nullopt);
    PeerConnection peer(documents.database());
    EXPECT_EQ(peer.scalar("SELECT count(*) FROM captureverdict"), "1");

    // The unsaved measurements left are plain and unframed, and both go into the record. Only
    // unframed has a verdict, so the callback below must run exactly once.
    const std::int64_t recordId = RecordTransactions::saveRecord(dao, SampleData::record("Hall", 2),
                                                                 dao.findMeasureForm(false));
    ASSERT_GT(recordId, 0);
    int listed = 0;
    ASSERT_TRUE(dao.forEachVerdictOfId(recordId, [&](const CaptureVerdict& verdict) {
        EXPECT_EQ(verdict.dataId, unframed);
        ++listed;
    }));
    EXPECT_EQ(listed, 1) << "the record's one stored verdict";
    ASSERT_TRUE(RecordTransactions::deleteRecord(dao, recordId));
    EXPECT_EQ(peer.scalar("SELECT count(*) FROM captureverdict"), "0");
}

// The verdict is refused by a trigger, so the measurement and the frame of the same addCapture
// call must both be undone.
TEST(CaptureVerdict, AVerdictThatCannotBeStoredTakesItsMeasurementWithIt)
{
    TempDocuments documents;
    ServiceDao dao;
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("CREATE TRIGGER refuse BEFORE INSERT ON captureverdict "
                          "BEGIN SELECT RAISE(ABORT, 'no verdicts today'); END"));
    LogCapture log;
    EXPECT_EQ(dao.addCapture(SampleData::capture(1), kFrame, kFailed), 0);
    EXPECT_TRUE(log.has({"数据操作失败", "no verdicts today"}));
    // scalar returns text, so the plus joins two counts: none left gives "00", while a leftover
    // measurement alone would give "10".
    EXPECT_EQ(peer.scalar("SELECT count(*) FROM measurefrom") + peer.scalar("SELECT count(*) FROM captureframe"), "00")
        << "all or nothing";
}

TEST(CaptureVerdict, ADatabaseFromBeforeVerdictsListsAsBeforeAndKeepsThePartsTables)
{
    TempDocuments documents;
    const std::filesystem::path script = documents.folder() / "old.sql";
    // The row gets dataId 1 and also has recordId 1, so the 1 passed to findCaptureVerdict below
    // is a measurement and the 1 passed to forEachVerdictOfId is a record.
    std::ofstream(script) << kPartTables
                          << "INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, "
                             "comments, recordName) VALUES (1, 'S_1', 'INSULATION', '500', '>999MΩ', "
                             "'2014-05-12 10:11:12', ' ', 'Hall');\n";
    ASSERT_EQ(std::system(("sqlite3 -batch " + documents.database().string() + " < " + script.string()).c_str()), 0);
    LogCapture log;
    {
        ServiceDao reader(documents.database(), ServiceDao::Access::ReadOnly);
        EXPECT_EQ(reader.findCaptureVerdict(1), std::nullopt);
        int listed = 0;
        // True with no callback run means there are no verdicts; a missing table must not be
        // reported as a failed read.
        EXPECT_TRUE(reader.forEachVerdictOfId(1, [&](const CaptureVerdict&) { ++listed; }));
        EXPECT_EQ(listed, 0);
    }
    EXPECT_TRUE(log.lines().empty()) << "a missing verdict table is no error";

    ServiceDao writer(documents.database());
    EXPECT_GT(writer.addCapture(SampleData::capture(2), kFrame, kFailed), 0);
    std::string tables;
    std::istringstream schema(sqlite3Output(documents.database(), ".schema measurefrom") +
                              sqlite3Output(documents.database(), ".schema recordfrom"));
    // Keeps only lines that begin with CREATE TABLE, because .schema also prints a table's indexes
    // and triggers. kPartTables has each statement on one line ending in a newline, so the texts
    // can be compared exactly; any added or altered column would differ.
    for (std::string line; std::getline(schema, line);)
        if (line.rfind("CREATE TABLE", 0) == 0)
            tables += line + "\n";
    EXPECT_EQ(tables, kPartTables) << "the two tables as they were";
    EXPECT_NE(sqlite3Output(documents.database(), ".schema captureverdict").find("REFERENCES measurefrom(dataId)"),
              std::string::npos);
}

TEST(CaptureVerdict, ACommentIsStoredInTheMeasurementsOwnColumn)
{
    TempDocuments documents;
    ServiceDao dao;
    const std::int64_t dataId = dao.addMeasureForm(SampleData::capture(1));
    // The quotes in the text would end an SQL string literal, so reading it back whole shows that
    // they do no harm to the statement.
    ASSERT_TRUE(dao.updateComments(dataId, "Kitchen ring, socket 3 'loose'"));
    EXPECT_EQ(dao.findMeasureofDataId(dataId).at(0).comments(), "Kitchen ring, socket 3 'loose'");
    EXPECT_EQ(PeerConnection(documents.database()).scalar("SELECT comments FROM measurefrom"),
              "Kitchen ring, socket 3 'loose'");

    LogCapture log;
    // One past the only id matches no row. That must count as a failure with the id named in
    // lastError(), not as an update that changed nothing.
    EXPECT_FALSE(dao.updateComments(dataId + 1, "nowhere"));
    EXPECT_EQ(dao.lastError(), "no measurement " + std::to_string(dataId + 1));
}

} // namespace
} // namespace norvalis::test
