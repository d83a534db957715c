// What ServiceDao leaves in the file, judged by peers: the sqlite3 program, and a fresh process
// after a writer was killed.
#include "storage/ServiceDao.h"

#include "tests/storage/PeerConnection.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

// Standard output of a shell command, and its exit status.
std::pair<std::string, int> runCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return {out, pclose(pipe)};
}

TEST(ServiceDaoPeerTest, SqliteProgramReadsTheSchemaAndData)
{
    TempDocuments documents;
    {
        ServiceDao dao;
        RecordData record;
        record.setProjectName("O'Brien 100%");
        record.setSamples(1);
        const int recordId = dao.addRecordForm(record);
        MeasureData measure = SampleData::capture(1);
        measure.setResult("0.42Ω");
        measure.setRecordId(recordId);
        measure.setRecordName("O'Brien 100%");
        ASSERT_GT(dao.addMeasureForm(measure), 0);
    }
    const std::string file = documents.database().string();
    const auto [schema, schemaStatus] = runCommand("sqlite3 -batch " + file + " .schema");
    ASSERT_EQ(schemaStatus, 0);
    // SQLite keeps each statement as written, less IF NOT EXISTS; sqlite_sequence is its own
    // bookkeeping of the AUTOINCREMENT keys. The index finds a record's measurements; the two
    // original tables stand unchanged, the frame and global id tables beside them.
    EXPECT_EQ(schema,
              "CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,recordId INTEGER, "
              "dataName varchar(30), function varchar(30), parameters varchar(30), result varchar(30), "
              "dateTime varchar(30), comments varchar(30), recordName varchar(30));\n"
              "CREATE TABLE sqlite_sequence(name,seq);\n"
              "CREATE TABLE recordfrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,company varchar(30), "
              "operators varchar(30), addres varchar(30), startTime varchar(30), endTime varchar(20), "
              "dates varchar(20), samples INTEGER, serial varchar(20), projectname varchar(30));\n"
              "CREATE INDEX measurefrom_recordId ON measurefrom (recordId);\n"
              "CREATE TABLE captureframe(dataId INTEGER PRIMARY KEY REFERENCES measurefrom(dataId), "
              "frame TEXT NOT NULL, receivedAt TEXT NOT NULL);\n"
              "CREATE TABLE captureverdict(dataId INTEGER PRIMARY KEY REFERENCES measurefrom(dataId), "
              "result TEXT NOT NULL, value TEXT NOT NULL, unit TEXT NOT NULL, limitText TEXT NOT NULL, "
              "rule TEXT NOT NULL, note TEXT NOT NULL, settings TEXT NOT NULL);\n"
              "CREATE TABLE recordglobalid(recordId INTEGER PRIMARY KEY, globalId TEXT NOT NULL UNIQUE);\n");
    EXPECT_EQ(runCommand("sqlite3 -batch " + file + " 'PRAGMA integrity_check'"), std::make_pair(std::string("ok\n"), 0));
    EXPECT_EQ(runCommand("sqlite3 -batch " + file +
                         " 'SELECT m.dataName, m.result, r.projectname FROM measurefrom m JOIN recordfrom r ON r.dataId = m.recordId'"),
              std::make_pair(std::string("S_1|0.42Ω|O'Brien 100%\n"), 0));
}

// A child captures readings and reports each returned id; it is killed with SIGKILL while it
// goes on writing. Every id it reported must be in the file.
TEST(ServiceDaoPeerTest, EveryReturnedCaptureSurvivesAKill)
{
    TempDocuments documents;
    { ServiceDao create; } // the schema exists before the child starts
    int ids[2];
    ASSERT_EQ(pipe(ids), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ids[0]);
        ServiceDao dao;
        for (int number = 1; number <= 100000; ++number) {
            const int id = dao.addMeasureForm(SampleData::capture(number));
            const int report[2] = {number, id};
            if (write(ids[1], report, sizeof report) != sizeof report || id == 0)
                _exit(1);
        }
        _exit(0);
    }
    close(ids[1]);
    std::map<int, int> reported; // id -> capture number
    int report[2];
    while (reported.size() < 60 && read(ids[0], report, sizeof report) == sizeof report)
        reported[report[1]] = report[0];
    kill(child, SIGKILL);
    // Ids already in the pipe when the kill came were returned too.
    while (read(ids[0], report, sizeof report) == sizeof report)
        reported[report[1]] = report[0];
    close(ids[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    ASSERT_GE(reported.size(), 60u);
    ASSERT_EQ(reported.count(0), 0u) << "an insert failed in the child";

    ServiceDao dao;
    std::map<int, std::string> stored;
    for (const MeasureData& measure : dao.findMeasureForm(true))
        stored[measure.dataId()] = measure.dataName();
    for (const auto& [id, number] : reported)
        EXPECT_EQ(stored[id], "S_" + std::to_string(number)) << "capture " << number << " lost";
    PeerConnection peer(documents.database());
    EXPECT_EQ(peer.scalar("PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace norvalis::test
