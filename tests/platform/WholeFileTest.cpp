// A file is written whole or not at all, never leaves a temporary file behind, and a FIFO or a
// device under the name is written into, never replaced.
#include "platform/WholeFile.h"

#include "tests/storage/FileSizeLimit.h"
#include "tests/storage/ScratchMount.h"
#include "tests/platform/support/FifoReader.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace norvalis::test {
namespace {

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int entries(const std::filesystem::path& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(WholeFileTest, WritesTheWholeFileAndReplacesAnEarlierOne)
{
    TemporaryFolder documents;
    const auto path = documents.path() / "20140512102030.csv";
    const std::string first(100000, 'a');
    ASSERT_TRUE(WholeFile::write(path, first));
    EXPECT_EQ(contents(path), first);
    EXPECT_TRUE(modeOf(path) & S_IRGRP) << "an export is an ordinary file others may read";
    // Two exports within the same second share the name: the later one replaces the file,
    // which keeps the permissions the user gave it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WholeFile::write(path, "later"));
    EXPECT_EQ(contents(path), "later");
    EXPECT_EQ(modeOf(path) & 07777, 0640u);
    EXPECT_EQ(entries(documents.path()), 1) << "no temporary file is left";

    // A private file, and one that must not replace anything.
    const auto draft = documents.path() / "draft.eml";
    ASSERT_TRUE(WholeFile::write(draft, "one", {0600, false}));
    EXPECT_EQ(modeOf(draft) & 07777, 0600u);
    std::string error;
    EXPECT_FALSE(WholeFile::write(draft, "two", {0600, false}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(draft), "one");
    EXPECT_EQ(entries(documents.path()), 2);
}

TEST(WholeFileTest, ALinkKeepsPointingAtTheReplacedFile)
{
    TemporaryFolder documents;
    const auto real = documents.path() / "real.csv";
    const auto link = documents.path() / "link.csv";
    std::ofstream(real) << "earlier";
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(WholeFile::write(link, "later"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contents(real), "later");
    EXPECT_EQ(entries(documents.path()), 2);
}

TEST(WholeFileTest, AFailedWriteLeavesNothingUnderTheName)
{
    TemporaryFolder documents;
    std::string error;
    // The folder does not exist.
    EXPECT_FALSE(WholeFile::write(documents.path() / "missing" / "a.csv", "x", &error));
    EXPECT_FALSE(error.empty());
    // The name is taken by a folder.
    const auto taken = documents.path() / "taken.csv";
    std::filesystem::create_directory(taken);
    error.clear();
    EXPECT_FALSE(WholeFile::write(taken, "x", &error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_EQ(entries(documents.path()), 1);
}

// A full disk: the small file fits in any buffer, so only a checked flush and fsync see the
// failure; the partial temporary file is dropped and an earlier file stays whole.
TEST(WholeFileTest, AFullDiskKeepsTheEarlierFile)
{
    TemporaryFolder documents;
    const auto folder = documents.path() / "small";
    std::filesystem::create_directory(folder);
    ScratchMount scratch(folder, 64 * 1024);
    if (!scratch.mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root); see AWriteErrorKeepsTheEarlierFile";
    const auto path = folder / "20140512102030.csv";
    ASSERT_TRUE(WholeFile::write(path, "earlier"));
    ASSERT_TRUE(scratch.fill());
    for (const std::size_t size : {std::size_t(100), std::size_t(1) << 20}) {
        SCOPED_TRACE(size);
        std::string error;
        EXPECT_FALSE(WholeFile::write(path, std::string(size, 'x'), &error));
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_EQ(contents(path), "earlier");
        EXPECT_EQ(entries(folder), 2) << "the temporary file is removed";
    }
}

TEST(WholeFileTest, AWriteErrorKeepsTheEarlierFile)
{
    TemporaryFolder documents;
    const auto path = documents.path() / "20140512102030.pdf";
    ASSERT_TRUE(WholeFile::write(path, "earlier"));
    std::string error;
    {
        FileSizeLimit limit(10);
        EXPECT_FALSE(WholeFile::write(path, std::string(100, 'x'), &error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(entries(documents.path()), 1);
}

TEST(WholeFileTest, AFifoIsWrittenIntoAndADeviceNeverReplaced)
{
    TemporaryFolder documents;
    const auto fifo = documents.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // Nobody reads: refused at once rather than waiting for a reader.
    EXPECT_FALSE(WholeFile::write(fifo, "x", &error));
    EXPECT_EQ(error, "a FIFO without a reader");
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

    FifoReader reader(fifo);
    ASSERT_TRUE(reader.opened());
    const std::string bytes(200000, 'p'); // more than a pipe holds
    EXPECT_TRUE(WholeFile::write(fifo, bytes));
    EXPECT_EQ(reader.received(), bytes);
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo))) << "still the FIFO";
    EXPECT_EQ(entries(documents.path()), 1);

    error.clear();
    EXPECT_FALSE(WholeFile::write("/dev/full", "x", &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));
    EXPECT_TRUE(WholeFile::write("/dev/null", "x"));
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
}

} // namespace
} // namespace norvalis::test
