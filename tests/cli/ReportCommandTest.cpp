// norvalis-cli report and export, run as the real program against real database files; the
// CSV is read back with iconv.
#include "storage/ServiceDao.h"
#include "tests/cli/CommandRun.h"
#include "tests/platform/support/FifoReader.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/ScratchMount.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace norvalis::test {
namespace {

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string golden(const std::string& name)
{
    return contents(std::filesystem::path(NORVALIS_HISTORY_DATA_DIR) / name);
}

class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        { ServiceDao create(documents.database()); }
        PeerConnection peer(documents.database());
        // The record and the two measurements (ids 7 and 9) behind report_two_measures.txt, with
        // another record's measurement between them.
        ASSERT_TRUE(peer.exec("INSERT INTO recordfrom VALUES (4, 'Tarsel Elektro', 'Olvan', 'Corvella 3', "
                              "'2014-05-12 10:20:30', '2014-05-12 ', '10:20:30', 2, 'QV-7310-0042', 'Plant room 2');"
                              "INSERT INTO measurefrom VALUES (7, 4, 'S_1', 'EARTH', '2P', '1.52Ω', "
                              "'2014-05-12 10:20:30', ' ', 'Plant room 2');"
                              "INSERT INTO measurefrom VALUES (8, 5, 'S_1', 'VOLT', '', '230V', '2014-05-12 10:20:59', ' ', 'x');"
                              "INSERT INTO measurefrom VALUES (9, 4, 'S_2', 'RCD', 'x1 0° 30mA AC', '18.4ms', "
                              "'2014-05-12 10:21:05', ' ', 'Plant room 2');"
                              "INSERT INTO recordfrom VALUES (6, 'Tarsel, Nord', '测试员', 'Line 1\nLine 2', "
                              "'2014-05-12 10:20:30', '2014-05-12 ', '10:20:30', 1, '12', '50% load, main');"
                              "INSERT INTO measurefrom VALUES (3, 6, 'S_1', 'LOOP', 'Z=0.35Ω, PFC', '657A\n> 100%', "
                              "'2014-05-12 10:20:30', ' ', '50% load, main');"))
            << peer.error();
    }
    CommandRun cli(const std::string& arguments, const std::filesystem::path& folder)
    {
        return CommandRun::run(std::string(NORVALIS_CLI) + " " + arguments + " --documents "
                               + CommandRun::quote(folder.string()));
    }
    CommandRun cli(const std::string& arguments) { return cli(arguments, documents.folder()); }

    TempDocuments documents;
    TempDocuments scratch;
};

TEST_F(ReportCommandTest, ReportPrintsTheReportTextExactly)
{
    struct Case {
        const char* id;
        const char* golden;
    };
    for (const Case& c : {Case{"4", "report_two_measures.txt"}, Case{"6", "report_special_values.txt"},
                          Case{"77", "report_unknown_record.txt"}}) {
        SCOPED_TRACE(c.id);
        const CommandRun run = cli(std::string("report ") + c.id);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, golden(c.golden));
        EXPECT_EQ(run.err, "");
    }
}

// Ids are 64-bit: a record beyond the 32-bit range is found, not cut to another one.
TEST_F(ReportCommandTest, IdsBeyondThirtyTwoBitsAreFound)
{
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("UPDATE recordfrom SET dataId = 5000000004 WHERE dataId = 4;"
                          "UPDATE measurefrom SET recordId = 5000000004 WHERE recordId = 4"))
        << peer.error();
    const CommandRun run = cli("report 5000000004");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, golden("report_two_measures.txt"));
    EXPECT_EQ(cli("report 705032708").out, golden("report_unknown_record.txt")) << "5000000004 cut to 32 bits";
}

TEST_F(ReportCommandTest, ExportCsvWritesWhatIconvReadsBackAsTheReport)
{
    const CommandRun run = cli("export 6 --csv");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string path = run.out.substr(0, run.out.find('\n'));
    EXPECT_TRUE(std::regex_match(path, std::regex(documents.folder().string() + "/[0-9]{14}\\.csv"))) << path;
    const CommandRun back = CommandRun::run("iconv -f UTF-16 -t UTF-8 " + CommandRun::quote(path));
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, cli("report 6").out);
    EXPECT_EQ(contents(path).substr(0, 2), "\xFF\xFE");

    // A script names each file itself.
    const auto named = scratch.folder() / "plant.csv";
    const CommandRun output = cli("export 4 --csv --output " + CommandRun::quote(named.string()));
    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.out, named.string() + "\n");
    EXPECT_EQ(CommandRun::run("iconv -f UTF-16 -t UTF-8 " + CommandRun::quote(named.string())).out,
              golden("report_two_measures.txt"));
}

TEST_F(ReportCommandTest, ExportPdfWritesTheOnePageReport)
{
    const CommandRun run = cli("export 4 --pdf");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string path = run.out.substr(0, run.out.find('\n'));
    EXPECT_TRUE(std::regex_match(path, std::regex(documents.folder().string() + "/[0-9]{14}\\.pdf"))) << path;
    const CommandRun info = CommandRun::run("pdfinfo " + CommandRun::quote(path));
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       612 x 792 pts"), std::string::npos) << info.out;
    // The report's texts, in order (pdftotext narrows the runs of spaces).
    const std::string text = CommandRun::run("pdftotext -layout " + CommandRun::quote(path) + " -").out;
    std::size_t at = 0;
    for (const char* expected : {"Name", "Tarsel Elektro", "Data Name", "EARTH", "x1 0° 30mA AC", "18.4ms"}) {
        at = text.find(expected, at);
        EXPECT_NE(at, std::string::npos) << expected << " in\n" << text;
    }

    const auto named = scratch.folder() / "plant.pdf";
    const CommandRun output = cli("export 4 --pdf --output " + CommandRun::quote(named.string()));
    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(contents(named).substr(0, 5), "%PDF-");
}

TEST_F(ReportCommandTest, ErrorsAreOneLineWithTheirExitCode)
{
    struct Case {
        const char* name;
        std::string arguments;
        std::filesystem::path folder;
        int exitCode;
        const char* message;
    };
    const auto missing = scratch.folder() / "missing";
    const auto notADatabase = scratch.folder() / "junk";
    std::filesystem::create_directory(notADatabase);
    std::ofstream(notADatabase / ServiceDao::kFileName) << "not a database, just text that is long enough to read";
    const Case cases[] = {
        {"missing database", "report 4", missing, 2, "cannot read"},
        {"missing database, export", "export 4 --csv", missing, 2, "cannot read"},
        {"not a database", "report 4", notADatabase, 2, "file is not a database"},
        {"unwritable output", "export 4 --csv --output /proc/norvalis/x.csv", documents.folder(), 1, "cannot write"},
        {"output is a folder", "export 4 --csv --output " + scratch.folder().string(), documents.folder(), 1,
         "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun run = cli(c.arguments, c.folder);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing is created for a missing database";
    EXPECT_TRUE(std::filesystem::is_directory(scratch.folder())) << "the folder named as output is untouched";
}

// The program's own error lines (Qt may add one of its own about the runtime folder).
int exportErrorLines(const std::string& err)
{
    int lines = 0;
    for (std::size_t at = err.find("norvalis-cli export:"); at != std::string::npos;
         at = err.find("norvalis-cli export:", at + 1))
        ++lines;
    return lines;
}

int entries(const std::filesystem::path& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

const char* const kFormats[] = {"--csv", "--pdf", "--json", "--rfc4180"};

// A full file system: every format, named by --output or after the export time, exits 1 with
// one line and leaves the earlier file as it was.
TEST_F(ReportCommandTest, AFullDiskFailsEveryFormatAndKeepsTheEarlierFile)
{
    const auto small = scratch.folder() / "small";
    std::filesystem::create_directory(small);
    ScratchMount mount(small, 512 * 1024);
    if (!mount.mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    std::filesystem::copy_file(documents.database(), small / ServiceDao::kFileName);
    const auto earlier = small / "report";
    std::ofstream(earlier) << "earlier";
    ASSERT_TRUE(mount.fill());
    for (const char* format : kFormats) {
        for (const std::string& output : {" --output " + CommandRun::quote(earlier.string()), std::string()}) {
            SCOPED_TRACE(std::string(format) + output);
            const CommandRun run = cli(std::string("export 4 ") + format + output, small);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
            EXPECT_EQ(exportErrorLines(run.err), 1) << run.err;
            EXPECT_EQ(contents(earlier), "earlier");
            EXPECT_EQ(entries(small), 3) << "the database, the filler and the earlier file only";
        }
    }
}

// A target that is not a regular file is written into (a FIFO, standard output) or refused
// with one line (a full device, a FIFO nobody reads), and stays what it was.
TEST_F(ReportCommandTest, AnOutputThatIsNotARegularFileIsWrittenIntoNeverReplaced)
{
    const auto regular = scratch.folder() / "regular.json";
    ASSERT_EQ(cli("export 4 --json --output " + CommandRun::quote(regular.string())).exitCode, 0);
    const std::string expected = contents(regular);
    ASSERT_FALSE(expected.empty());

    // Standard output through a pipe: the document alone, no path after it.
    const CommandRun piped = CommandRun::run("{ " + std::string(NORVALIS_CLI) + " export 4 --json --output /dev/stdout"
                                             + " --documents " + CommandRun::quote(documents.folder().string())
                                             + " | cat; }");
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, expected);

    const auto fifo = scratch.folder() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CommandRun unread = cli("export 4 --json --output " + CommandRun::quote(fifo.string()));
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_NE(unread.err.find("a FIFO without a reader"), std::string::npos) << unread.err;
    EXPECT_EQ(exportErrorLines(unread.err), 1) << unread.err;

    FifoReader reader(fifo);
    ASSERT_TRUE(reader.opened());
    const CommandRun read = cli("export 4 --json --output " + CommandRun::quote(fifo.string()));
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "");
    EXPECT_EQ(reader.received(), expected);

    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const CommandRun full = cli(std::string("export 4 ") + format + " --output /dev/full");
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
        EXPECT_EQ(exportErrorLines(full.err), 1) << full.err;
    }
    struct stat info {};
    ASSERT_EQ(::lstat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/full is still the device";
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ReportCommandTest, BadArgumentsAreUsageErrors)
{
    for (const char* arguments : {"report", "report abc", "report 4 5", "report 99999999999999999999", "report 4 --csv",
                                  "export 4", "export 4 --csv --csv", "export 4 --pdfx", "export x --csv",
                                  "export 4 --csv --output", "report 4 --documents"}) {
        SCOPED_TRACE(arguments);
        const CommandRun run = CommandRun::run(std::string(NORVALIS_CLI) + " " + arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace norvalis::test
