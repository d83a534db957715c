// norvalis-cli records / measurements, run as the real program against real database files.
#include "storage/ServiceDao.h"

#include "tests/cli/CommandRun.h"
#include "tests/storage/DamagedPage.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace norvalis::test {
namespace {

// environment: "NAME=value ..." set for the run only.
CommandRun cli(const std::string& arguments, const std::string& environment = "")
{
    // The shell splits the environment text at blanks, so a value in it must not contain one.
    return CommandRun::run((environment.empty() ? "" : "env " + environment + " ") + CommandRun::quote(NORVALIS_CLI)
                           + " " + arguments);
}

// Gives each test a documents folder of its own. The tests rely on a ServiceDao made without a
// path opening the database in that folder, the same one the program is sent to by the option in
// folder. That member is built from documents and so has to stay declared after it.
class RecordsCommandTest : public ::testing::Test {
protected:
    TempDocuments documents;
    std::string folder = " --documents " + documents.folder().string();
};

// Writes rows through the DAO and compares the whole output text, so the order of the keys, the
// lack of blanks and the order of the records are all fixed. A key added to the output has to be
// added here too.
TEST_F(RecordsCommandTest, ListsRecordsAndMeasurementsAsJsonLines)
{
    int recordId = 0;
    int dataId = 0;
    {
        // The scope closes the database before the program opens it.
        ServiceDao dao;
        RecordData older;
        older.setProjectName("older");
        ASSERT_GT(dao.addRecordForm(older), 0);
        RecordData record;
        record.setProjectName("Plant \"A\"");
        record.setCompany("O'Brien");
        record.setOperators("Olvan");
        record.setAddres("Corvella 3");
        record.setStartTime("2014-05-12 10:11:12");
        // The blank at the end is deliberate: stored texts must come out untrimmed.
        record.setEndTime("2014-05-12 ");
        record.setDates("10:11:12");
        record.setSamples(1);
        record.setSerial("12");
        recordId = dao.addRecordForm(record);
        MeasureData measure;
        measure.setRecordId(recordId);
        measure.setDataName("S_1");
        measure.setFunction("LOOP");
        measure.setParameters("230V");
        measure.setResult("0.42Ω");
        measure.setDateTime("2014-05-12 10:11:12");
        measure.setComments(" ");
        measure.setRecordName("Plant \"A\"");
        dataId = dao.addMeasureForm(measure);
        ASSERT_GT(dataId, 0);
    }
    const CommandRun records = cli("records" + folder);
    EXPECT_EQ(records.exitCode, 0) << records.err;
    EXPECT_EQ(records.err, "");
    // The older record takes the id just before the second one, as both went into a new table in
    // turn. Its unset texts come out as "" and its samples as 0, not as null or left out. The
    // quote in the plant name is escaped, while the apostrophe is not.
    EXPECT_EQ(records.out,
              "{\"recordId\":" + std::to_string(recordId - 1)
                  + ",\"projectName\":\"older\",\"company\":\"\",\"operators\":\"\",\"addres\":\"\","
                    "\"startTime\":\"\",\"endTime\":\"\",\"dates\":\"\",\"samples\":0,\"serial\":\"\"}\n"
                    "{\"recordId\":" + std::to_string(recordId)
                  + ",\"projectName\":\"Plant \\\"A\\\"\",\"company\":\"O'Brien\",\"operators\":\"Olvan\","
                    "\"addres\":\"Corvella 3\",\"startTime\":\"2014-05-12 10:11:12\",\"endTime\":\"2014-05-12 \","
                    "\"dates\":\"10:11:12\",\"samples\":1,\"serial\":\"12\"}\n");

    const CommandRun measurements = cli("measurements " + std::to_string(recordId) + folder);
    EXPECT_EQ(measurements.exitCode, 0) << measurements.err;
    EXPECT_EQ(measurements.out,
              "{\"dataId\":" + std::to_string(dataId) + ",\"recordId\":" + std::to_string(recordId)
                  + ",\"dataName\":\"S_1\",\"function\":\"LOOP\",\"parameters\":\"230V\",\"result\":\"0.42Ω\","
                    "\"dateTime\":\"2014-05-12 10:11:12\",\"comments\":\" \",\"recordName\":\"Plant \\\"A\\\"\"}\n");

    // A record id that does not exist is an empty list, not an error: status 0 and nothing on
    // either stream.
    const CommandRun unknown = cli("measurements 999" + folder);
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err;
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "");
}

// Bytes written by another program: NUL is escaped, invalid UTF-8 becomes U+FFFD, so each line
// stays valid JSON.
TEST_F(RecordsCommandTest, ForeignBytesStayValidJson)
{
    {
        ServiceDao dao;
        RecordData record;
        // The length is given so that the NUL becomes part of the text instead of ending it.
        record.setProjectName(std::string("a\0b", 3));
        record.setCompany("bad \xff\xfe end \xc3");
        record.setOperators("Ω ok");
        ASSERT_GT(dao.addRecordForm(record), 0);
    }
    const CommandRun run = cli("records" + folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"projectName\":\"a\\u0000b\""), std::string::npos) << run.out;
    // Three bad bytes give three replacement characters: 0xff and 0xfe can never occur in UTF-8,
    // and 0xc3 begins a two-byte character whose second byte is missing. The good text around them
    // stays.
    EXPECT_NE(run.out.find("\"company\":\"bad \uFFFD\uFFFD end \uFFFD\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"operators\":\"Ω ok\""), std::string::npos) << run.out;
}

// A writer killed inside a transaction leaves a hot journal behind; listing rolls it back and
// shows the committed rows instead of failing until the application runs again.
TEST_F(RecordsCommandTest, ListsTheCommittedRowsAfterAWriterDiedMidTransaction)
{
    {
        ServiceDao dao;
        RecordData kept;
        kept.setProjectName("kept");
        ASSERT_GT(dao.addRecordForm(kept), 0);
    }
    // The first DAO is closed before the fork, since an SQLite connection must not be carried into
    // a child process. The child opens its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ServiceDao dao;
        // A one-page cache spills the transaction's pages into the file before any commit.
        dao.execSql("PRAGMA cache_size = 1");
        dao.beginTransaction();
        RecordData lost;
        // 200 rows of 8000 characters are about 1.6 MB, far more than the small cache holds, so
        // uncommitted pages reach the database file.
        lost.setProjectName(std::string(8000, 'x'));
        for (int i = 0; i < 200; ++i)
            dao.addRecordForm(lost);
        // SIGKILL cannot be caught: no destructor runs, so the transaction is neither committed
        // nor rolled back and the journal stays. It also keeps the child from running on into the
        // rest of the test.
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Without a journal the listing would have nothing to roll back and the test would prove
    // nothing, so this is checked before the program runs.
    ASSERT_TRUE(std::filesystem::exists(documents.database().string() + "-journal"));

    const CommandRun run = cli("records" + folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // One line means that none of the 200 lost rows is shown, although their pages may already
    // stand in the file.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("\"projectName\":\"kept\""), std::string::npos) << run.out;
}

TEST_F(RecordsCommandTest, MissingDatabaseIsOneErrorLineAndIsNotCreated)
{
    // Only the name is made up here; the folder must still be missing after each run, since a
    // listing may not create a database as a side effect.
    const std::filesystem::path absent = documents.folder() / "absent";
    for (const std::string command : {"records", "measurements 1"}) {
        SCOPED_TRACE(command);
        const CommandRun run = cli(command + " --documents " + absent.string());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("unable to open database file"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(absent));
    }
}

// Without --documents the folder comes from the environment; a missing one is not created.
TEST_F(RecordsCommandTest, AMissingDocumentsFolderIsTheSameErrorAndIsNotCreated)
{
    const std::filesystem::path absent = documents.folder() / "absent" / "Norvalis";
    // The first case names a missing folder outright. The second sets the variable to nothing and
    // moves HOME to a missing folder, so that the search for a default ends there and not in the
    // real home of whoever runs the tests.
    for (const std::string& environment : {"NORVALIS_DOCUMENTS=" + absent.string(),
                                          "NORVALIS_DOCUMENTS= HOME=" + (documents.folder() / "home").string()}) {
        for (const std::string command : {"records", "measurements 1"}) {
            SCOPED_TRACE(environment + " " + command);
            const CommandRun run = cli(command, environment);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("unable to open database file"), std::string::npos) << run.err;
        }
    }
    // The parent is checked as well, as creating the folder would have made both levels.
    EXPECT_FALSE(std::filesystem::exists(documents.folder() / "absent"));
    EXPECT_FALSE(std::filesystem::exists(documents.folder() / "home"));
}

TEST_F(RecordsCommandTest, ATableWithOtherColumnsIsOneErrorLineAndIsLeftAlone)
{
    {
        ServiceDao create;
        ASSERT_TRUE(create.execSql("DROP TABLE recordfrom"));
        // The extra column stands second, so every later one moves by one place. A program reading
        // by position would show 'name' as the company; the columns have to be compared by name
        // before a row is read.
        ASSERT_TRUE(create.execSql("CREATE TABLE recordfrom (dataId INTEGER PRIMARY KEY, inserted, company, "
                                   "operators, addres, startTime, endTime, dates, samples, serial, projectname)"));
        ASSERT_TRUE(create.execSql("INSERT INTO recordfrom (dataId, inserted, company) VALUES (1, 'name', 'co')"));
    }
    std::ifstream before(documents.database(), std::ios::binary);
    // Taken after the DAO is closed and compared again at the end: the refused file must stay the
    // same to the byte, with no attempt to repair or convert it.
    const std::string bytes(std::istreambuf_iterator<char>(before), {});
    for (const std::string command : {"records", "measurements 1"}) {
        SCOPED_TRACE(command);
        const CommandRun run = cli(command + folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The same message is expected of both commands, although measurements are kept in another
        // table: the check covers the database as a whole.
        EXPECT_NE(run.err.find("not a measurement database: table recordfrom has columns dataId, inserted, company"),
                  std::string::npos)
            << run.err;
    }
    std::ifstream after(documents.database(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
}

// Lines go out as their rows are read: when a damaged page stops the read part-way, the lines
// before it stay printed, whole, and the error line follows.
TEST_F(RecordsCommandTest, AReadFailingPartWayKeepsThePrintedLinesThenOneErrorLine)
{
    // Enough rows of 200 characters, some 60,000 bytes in all, to fill many pages, so that good
    // pages come before the damaged last one.
    constexpr int kRows = 300;
    for (const std::string command : {"records", "measurements 5"}) {
        SCOPED_TRACE(command);
        // The second round needs a new database, as the first has left a damaged one.
        std::filesystem::remove(documents.database());
        {
            ServiceDao dao;
            for (int i = 1; i <= kRows; ++i) {
                if (command == "records") {
                    RecordData record;
                    record.setProjectName(std::string(200, 'p'));
                    ASSERT_GT(dao.addRecordForm(record), 0);
                } else {
                    MeasureData measure;
                    // No record 5 is added; the rows only have to share the id that the command
                    // asks for.
                    measure.setRecordId(5);
                    measure.setResult(std::string(200, 'r'));
                    ASSERT_GT(dao.addMeasureForm(measure), 0);
                }
            }
        }
        // Runs after the scope has closed the database, so that nothing written later can cover
        // the damage.
        damageLastPage(documents.database());
        const CommandRun run = cli(command + folder);
        EXPECT_EQ(run.exitCode, 2);
        // More than none and fewer than all: the read must have started and then broken off. Were
        // the lines held back until the end, there would be none.
        const auto lines = std::count(run.out.begin(), run.out.end(), '\n');
        EXPECT_GT(lines, 0);
        EXPECT_LT(lines, kRows);
        ASSERT_FALSE(run.out.empty());
        // Ends in a line break, so the last line was not cut in the middle.
        EXPECT_EQ(run.out.back(), '\n');
        EXPECT_EQ(run.out.rfind("{", 0), 0u) << run.out.substr(0, 80);
        // The first line break is also the last character, which leaves room for one line only.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find("malformed"), std::string::npos) << run.err;
    }
}

TEST_F(RecordsCommandTest, UnreadableDatabaseIsOneErrorLine)
{
    // Longer than the 100-byte header of an SQLite file, so it is refused for its content and not
    // taken for an empty or cut-off database.
    const std::string foreign = "not a database, but somebody's file\n" + std::string(4096, 'x');
    std::ofstream(documents.database(), std::ios::binary) << foreign;
    for (const std::string command : {"records", "measurements 1"}) {
        SCOPED_TRACE(command);
        const CommandRun run = cli(command + folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find("file is not a database"), std::string::npos) << run.err;
    }
    std::ifstream in(documents.database(), std::ios::binary);
    // The file belongs to someone else and must come through both runs unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), foreign);
}

// A valid database is made first, so the failures can come only from the arguments. The cases
// cover a missing, non-numeric, half-numeric and surplus id, an argument to a command that takes
// none, an unknown option and an option without its value.
TEST_F(RecordsCommandTest, BadArgumentsAreUsageErrors)
{
    { ServiceDao create; }
    for (const std::string arguments : {"measurements", "measurements abc", "measurements 1 2", "measurements 12x",
                                        "records extra", "records --bogus", "records --documents"}) {
        SCOPED_TRACE(arguments);
        // The folder is left off when the arguments end in --documents, because the text added
        // would no longer leave that option as the last word.
        const CommandRun run = cli(arguments + (arguments.ends_with("--documents") ? "" : folder));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: norvalis-cli"), std::string::npos) << run.err;
    }
    // Help needs no id and no folder, and unlike the usage errors it goes to standard output with
    // status 0.
    const CommandRun help = cli("measurements --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: norvalis-cli measurements RECORD_ID"), std::string::npos);
}

} // namespace
} // namespace norvalis::test
