// An export file is written whole or not at all, and never leaves a temporary file behind.
#include "history/model/ExportFile.h"

#include "tests/storage/ScratchMount.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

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

TEST(ExportFileTest, WritesTheWholeFileAndReplacesAnEarlierOne)
{
    TempDocuments documents;
    const auto path = documents.folder() / "20140512102030.csv";
    const std::string first(100000, 'a');
    ASSERT_TRUE(ExportFile::write(path, first));
    EXPECT_EQ(contents(path), first);
    // Two exports within the same second share the name: the later one replaces the file.
    ASSERT_TRUE(ExportFile::write(path, "later"));
    EXPECT_EQ(contents(path), "later");
    EXPECT_EQ(entries(documents.folder()), 1) << "no temporary file is left";
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IRGRP) << "an export is an ordinary file others may read";
}

TEST(ExportFileTest, AFailedWriteLeavesNothingUnderTheName)
{
    TempDocuments documents;
    std::string error;
    // The folder does not exist.
    EXPECT_FALSE(ExportFile::write(documents.folder() / "missing" / "a.csv", "x", &error));
    EXPECT_FALSE(error.empty());
    // The name is taken by a folder.
    const auto taken = documents.folder() / "taken.csv";
    std::filesystem::create_directory(taken);
    error.clear();
    EXPECT_FALSE(ExportFile::write(taken, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_EQ(entries(documents.folder()), 1);
}

// A full disk: the partial temporary file is dropped and an earlier export stays whole.
TEST(ExportFileTest, AFullDiskKeepsTheEarlierFile)
{
    TempDocuments documents;
    const auto folder = documents.folder() / "small";
    std::filesystem::create_directory(folder);
    ScratchMount scratch(folder, 64 * 1024);
    if (!scratch.mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    const auto path = folder / "20140512102030.csv";
    ASSERT_TRUE(ExportFile::write(path, "earlier"));
    std::string error;
    EXPECT_FALSE(ExportFile::write(path, std::string(1 << 20, 'x'), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(entries(folder), 1) << "the temporary file is removed";
}

} // namespace
} // namespace norvalis::test
