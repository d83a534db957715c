#include "platform/DocumentsFolder.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace norvalis {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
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
    const std::filesystem::path root_ = temporary_.path();
};

TEST_F(DocumentsFolderTest, OptionBeatsEnvironmentWhichBeatsHome)
{
    const ScopedEnv home("HOME", (root_ / "home").string());
    {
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

} // namespace
} // namespace norvalis
