/*
 * Checks where the documents folder is found and how it is created. The tests steer the choice
 * through HOME, NORVALIS_DOCUMENTS and an override, then compare the resulting path and, on disk,
 * the folders and their modes. Environment and override are shared by the whole process, so each
 * test has to leave them as it found them.
 */
#include "platform/DocumentsFolder.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <optional>
#include <string>

namespace norvalis {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Keeps the name pointer without copying it, so the name must outlive the object; string
    // literals do.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DocumentsFolderTest : public ::testing::Test {
protected:
    void TearDown() override { DocumentsFolder::setOverride({}); }

    test::TemporaryFolder temporary_;
    // Initialised from temporary_, so it must stay declared after it.
    const std::filesystem::path root_ = temporary_.path();
};

TEST_F(DocumentsFolderTest, OptionBeatsEnvironmentWhichBeatsHome)
{
    const ScopedEnv home("HOME", (root_ / "home").string());
    {
        // An empty variable counts as unset, so the folder under HOME is used.
        const ScopedEnv documents("NORVALIS_DOCUMENTS", "");
        EXPECT_EQ(DocumentsFolder::path(), root_ / "home" / "Documents" / "Norvalis");
    }
    const ScopedEnv documents("NORVALIS_DOCUMENTS", (root_ / "env").string());
    EXPECT_EQ(DocumentsFolder::path(), root_ / "env");
    DocumentsFolder::setOverride(root_ / "option");
    EXPECT_EQ(DocumentsFolder::path(), root_ / "option");
    DocumentsFolder::setOverride({});
    EXPECT_EQ(DocumentsFolder::path(), root_ / "env");
}

TEST_F(DocumentsFolderTest, AMissingFolderIsCreatedWithItsParents)
{
    const std::filesystem::path wanted = root_ / "a" / "b" / "documents";
    DocumentsFolder::setOverride(wanted);
    EXPECT_EQ(DocumentsFolder::path(), wanted);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
}

TEST_F(DocumentsFolderTest, CreatedFoldersAreTheOwnersOnlyWhateverTheUmaskAndExistingOnesKeepTheirMode)
{
    // With no umask, the modes seen below are those the code itself asked for.
    const mode_t previous = ::umask(0);
    std::filesystem::create_directory(root_ / "shared");
    ::chmod((root_ / "shared").c_str(), 0755);
    DocumentsFolder::setOverride(root_ / "shared" / "new" / "documents");
    DocumentsFolder::path();
    ::umask(previous);
    const auto mode = [](const std::filesystem::path& path) {
        // Only the permission bits are kept; a failed stat gives 0, which matches no expected
        // mode.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode(root_ / "shared"), 0755u);
    EXPECT_EQ(mode(root_ / "shared" / "new"), 0700u);
    EXPECT_EQ(mode(root_ / "shared" / "new" / "documents"), 0700u);
}

TEST_F(DocumentsFolderTest, TheLocationOfReadingToolsCreatesNothing)
{
    DocumentsFolder::setOverride(root_ / "absent" / "documents");
    // Unlike path(), location() only answers and makes no folder.
    EXPECT_EQ(DocumentsFolder::location(), root_ / "absent" / "documents");
    EXPECT_FALSE(std::filesystem::exists(root_ / "absent"));
}

} // namespace
} // namespace norvalis
