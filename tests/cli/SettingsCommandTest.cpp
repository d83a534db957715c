// norvalis-cli settings against a real settings file in a folder of the test's own.
#include "platform/UserDefaults.h"
#include "tests/cli/CommandRun.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace norvalis::test {
namespace {

const std::string kCli = NORVALIS_CLI;

class SettingsCommandTest : public ::testing::Test {
protected:
    CommandRun settings(const std::string& arguments)
    {
        return CommandRun::run("XDG_CONFIG_HOME=" + CommandRun::quote(folder_.path().string()) + " " + kCli +
                               " settings " + arguments);
    }
    std::filesystem::path file() const { return folder_.path() / "norvalis" / "defaults.conf"; }
    std::string content() const
    {
        std::ifstream in(file());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TemporaryFolder folder_;
};

TEST_F(SettingsCommandTest, SetsPrintsAndUnsetsKeys)
{
    ASSERT_EQ(settings("mailServer smtp://127.0.0.1:2525").exitCode, 0);
    ASSERT_EQ(settings("mailUser ''").exitCode, 0);
    ASSERT_EQ(settings("mailFrom 'Olvan \"Site\" <olvan@example.org>'").exitCode, 0);
    {
        UserDefaults defaults(file());
        defaults.setInteger(1, "bluestate");
        ASSERT_TRUE(defaults.synchronize());
    }
    ASSERT_EQ(settings("bluestate 0").exitCode, 0); // an integer stays an integer
    ASSERT_EQ(settings("scale 007").exitCode, 0);   // a new key is a text, zeros kept

    const CommandRun all = settings("");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "{\"key\":\"bluestate\",\"value\":0}\n"
                       "{\"key\":\"mailFrom\",\"value\":\"Olvan \\\"Site\\\" <olvan@example.org>\"}\n"
                       "{\"key\":\"mailServer\",\"value\":\"smtp://127.0.0.1:2525\"}\n"
                       "{\"key\":\"mailUser\",\"value\":\"\"}\n"
                       "{\"key\":\"scale\",\"value\":\"007\"}\n");
    const CommandRun one = settings("mailServer");
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "{\"key\":\"mailServer\",\"value\":\"smtp://127.0.0.1:2525\"}\n");

    EXPECT_EQ(settings("mailServer --unset").exitCode, 0);
    EXPECT_EQ(settings("--unset mailUser ''").exitCode, 0);
    const CommandRun gone = settings("mailServer");
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.out.empty());
    EXPECT_NE(gone.err.find("mailServer is not set"), std::string::npos) << gone.err;
    EXPECT_EQ(content(), "bluestate=0\nmailFrom=\"Olvan \\\"Site\\\" <olvan@example.org>\"\nscale=\"007\"\n");
}

TEST_F(SettingsCommandTest, RefusesPasswordsAndBadArgumentsWithoutWriting)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"mailPassword hunter2", "passwords are not kept"},
        {"SMTP_PASSWORD hunter2", "passwords are not kept"},
        {"a b c", "unexpected argument c"},
        {"mailServer x --unset", "--unset takes one KEY"},
        {"--unset", "--unset takes one KEY"},
        {"--verbose", "unknown option --verbose"},
        {"'' value", "non-empty"},
        {"mailServer http://mail.example.org", "mailServer: the scheme must be smtp:// or smtps://"},
        {"mailServer smtps://olvan:hunter2@mail.example.org", "mailServer: put the login in mailUser"},
    };
    for (const Case& c : cases) {
        const CommandRun run = settings(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << c.arguments;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(file()));

    // A value that begins with a dash goes after "--".
    ASSERT_EQ(settings("-- mailUser -x").exitCode, 0);
    EXPECT_EQ(UserDefaults(file()).stringForKey("mailUser"), "-x");
}

TEST_F(SettingsCommandTest, AnUnwritableFileIsAFailure)
{
    std::ofstream(folder_.path() / "norvalis") << "a file where the folder should be";
    const CommandRun run = settings("mailServer smtp://127.0.0.1:2525");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

} // namespace
} // namespace norvalis::test
