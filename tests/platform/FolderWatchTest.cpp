#include "platform/FolderWatch.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace norvalis {
namespace {

namespace fs = std::filesystem;

// Each kind of change, here or by another process, is told at the very next ask and once;
// nothing is told while nothing changes; a folder that is missing, removed or moved away answers
// yes until the folder at the path can be watched again, and then only that folder counts.
TEST(FolderWatch, TellsEachChangeAtTheNextAskAndNothingElse)
{
    test::TemporaryFolder temporary;
    ASSERT_FALSE(temporary.path().empty());
    const fs::path folder = temporary.path() / "norvalis";
    const fs::path file = folder / "defaults.conf";
    FolderWatch watch(folder);
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed()) << "a missing folder cannot be watched";
    fs::create_directory(folder);
    EXPECT_TRUE(watch.changed()) << "watching starts";
    EXPECT_FALSE(watch.changed());

    const std::string other = (folder / "other.tmp").string();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"created", [&] { std::ofstream(file) << "a=1\n"; }},
        {"appended to", [&] { std::ofstream(file, std::ios::app) << "b=2\n"; }},
        {"touched", [&] { fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1)); }},
        {"replaced by a rename",
         [&] {
             std::ofstream(folder / "new") << "c=3\n";
             fs::rename(folder / "new", file);
         }},
        {"replaced by another process",
         [&] {
             const std::string command = "printf 'd=4\\n' > '" + other + "' && mv '" + other + "' '" + file.string() + "'";
             ASSERT_EQ(std::system(command.c_str()), 0);
         }},
        {"removed", [&] { fs::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(watch.changed());
        EXPECT_FALSE(watch.changed()) << "a change is told once";
    }

    fs::remove_all(folder);
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed()) << "removed: nothing to watch";
    fs::create_directory(folder);
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
    std::ofstream(file) << "e=5\n";
    EXPECT_TRUE(watch.changed());

    fs::rename(folder, temporary.path() / "old");
    EXPECT_TRUE(watch.changed());
    fs::create_directory(folder);
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
    std::ofstream(temporary.path() / "old" / "defaults.conf") << "f=6\n";
    EXPECT_FALSE(watch.changed()) << "the folder moved away no longer counts";
    std::ofstream(file) << "g=7\n";
    EXPECT_TRUE(watch.changed());
}

} // namespace
} // namespace norvalis
