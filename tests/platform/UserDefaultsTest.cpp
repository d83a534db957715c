/*
 * Exercises a settings store that keeps keys with integer or text values in memory and in one file
 * of key=value lines. Setting a key changes the memory at once, synchronize merges the changes
 * into the file under a lock, and refresh takes in what other stores wrote. Restarts and rival
 * writers are played by further stores on the same path, some of them in forked processes. The
 * fixture gives each test a fresh folder and catches the log, since the wording and number of log
 * lines are checked too.
 */
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvalis {
namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temporary_.path().empty());
        folder_ = temporary_.path();
        // The norvalis folder is not created here. A store that writes has to make it, and tests
        // that put a file there beforehand create it themselves.
        file_ = folder_ / "norvalis" / "defaults.conf";
        // Lines are collected so that tests can compare them exactly. The lambda holds this, so
        // TearDown must put the old sink back before the fixture is gone.
        previousSink_ = Log::setSink([this](std::string_view line) { logged_.emplace_back(line); });
    }
    void TearDown() override
    {
        Log::setSink(previousSink_);
    }

    test::TemporaryFolder temporary_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::vector<std::string> logged_;
    Log::Sink previousSink_;
};

TEST_F(UserDefaultsTest, NeverWrittenKeysReadFalseAndZero)
{
    UserDefaults defaults(file_);
    EXPECT_FALSE(defaults.boolForKey("firstiZan"));
    EXPECT_EQ(defaults.integerForKey("bluestate"), 0);
    EXPECT_FALSE(std::filesystem::exists(file_)); // reading creates nothing
}

TEST_F(UserDefaultsTest, ValuesAreVisibleAtOnceAndSurviveARestartOfTheProcess)
{
    // The child process writes and exits; only the file can carry the values to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefaults defaults(file_);
        defaults.setInteger(-7, "bluestate");
        defaults.setBool(true, "firstiZan");
        // Read back before synchronize, so the values have to come from memory. The child reports
        // through its exit status, because a failure noted by a test macro in it would not reach
        // the parent's results.
        const bool visible = defaults.integerForKey("bluestate") == -7 && defaults.boolForKey("firstiZan");
        ::_exit(visible && defaults.synchronize() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    UserDefaults restarted(file_);
    EXPECT_EQ(restarted.integerForKey("bluestate"), -7);
    EXPECT_TRUE(restarted.boolForKey("firstiZan"));
    EXPECT_FALSE(restarted.boolForKey("other"));
}

TEST_F(UserDefaultsTest, SynchronizeReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    UserDefaults defaults(file_);
    defaults.setInteger(1, "bluestate");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setInteger(0, "bluestate");
    // A key may hold equals signs itself: the line key=with=equals=1 has to be split at the last
    // one to give the key back.
    defaults.setBool(true, "key=with=equals");
    ASSERT_TRUE(defaults.synchronize());

    std::ifstream in(file_);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "bluestate=0\nkey=with=equals=1\n");
    // The file and the writers' lock file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()), {}), 2);
    EXPECT_TRUE(std::filesystem::exists(file_.string() + ".lock"));
    EXPECT_TRUE(UserDefaults(file_).boolForKey("key=with=equals"));
}

TEST_F(UserDefaultsTest, BadLinesAreSkippedWithOneSummaryLine)
{
    std::filesystem::create_directories(file_.parent_path());
    // Seven lines, five of them bad: one without an equals sign, one whose value is no number, one
    // with an empty key, and two numbers just beyond either end of the 64-bit range. The last line
    // holds the greatest value that still fits.
    std::ofstream(file_) << "bluestate=1\ngarbage\nfirstiZan=yes\n=3\nbig=9223372036854775808\n"
                            "small=-9223372036854775809\nlast=9223372036854775807\n";
    UserDefaults defaults(file_);
    EXPECT_EQ(defaults.integerForKey("bluestate"), 1);
    EXPECT_FALSE(defaults.boolForKey("firstiZan"));
    // Out of range is a bad line, not a value: a later write keeps no made-up 0.
    defaults.synchronize();
    std::ifstream in(file_);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Nothing was set, yet the file changes: lines skipped on loading are not written back.
    EXPECT_EQ(text, "bluestate=1\nlast=9223372036854775807\n");
    EXPECT_EQ(logged_, std::vector<std::string>{"user defaults: skipped 5 bad lines in " + file_.string()
                                                + " (the first is line 2)"});
}

TEST_F(UserDefaultsTest, AFileOfGarbageIsOneLogLineWithoutItsBytes)
{
    std::filesystem::create_directories(file_.parent_path());
    std::string garbage;
    // 131 is odd, so each run of 256 steps goes through all byte values; the equals sign becomes x
    // so that no line can pass for a setting. One byte in 256 is a newline, which makes over 780
    // bad lines, and these must still end in a single log line.
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(i * 131 % 256 == '=' ? 'x' : i * 131 % 256);
    std::ofstream(file_, std::ios::binary) << garbage;
    UserDefaults defaults(file_);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_LT(logged_[0].size(), 200u);
}

TEST_F(UserDefaultsTest, ASettingsPathThatIsNotARegularFileIsIgnoredWithOneLogLine)
{
    std::filesystem::create_directories(file_.parent_path());
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, and none comes. The load runs in a thread of
    // its own so that the test can notice a blocked open after 5 s instead of hanging with it.
    auto loading = std::async(std::launch::async, [&] { return UserDefaults(file_).integerForKey("bluestate"); });
    if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ::close(::open(file_.c_str(), O_WRONLY)); // lets a blocked reader go before failing
        ADD_FAILURE() << "loading a FIFO blocked";
    }
    // get() also waits for the loading thread to finish, so logged_ is no longer being written to
    // when it is compared.
    EXPECT_EQ(loading.get(), 0);
    EXPECT_EQ(logged_, std::vector<std::string>{"user defaults: ignoring " + file_.string() + ": not a regular file"});
}

TEST_F(UserDefaultsTest, TextsSurviveARestartWhateverTheyHold)
{
    // After an ordinary value, the pairs try what the text format must carry: an empty text,
    // quotes, a final backslash, line breaks, digits that must stay 007 and not become 7,
    // characters beyond ASCII, and a key holding an equals sign and a quote.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mailServer", "smtp://127.0.0.1:2525"},
        {"mailUser", ""},
        {"quotes", "say \"hi\" = \"\""},
        {"backslashes", "C:\\dir\\"},
        {"lines", "one\ntwo\r\nthree\n"},
        {"digits", "007"},
        {"utf8", "Ω 25°C 测试"},
        {"key=\"odd", "value=\"with\" quotes"},
    };
    {
        UserDefaults defaults(file_);
        defaults.setInteger(3, "bluestate");
        for (const auto& [key, value] : cases)
            defaults.setString(value, key);
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults restarted(file_);
    for (const auto& [key, value] : cases)
        EXPECT_EQ(restarted.stringForKey(key), value) << key;
    EXPECT_EQ(restarted.integerForKey("bluestate"), 3);
    EXPECT_EQ(restarted.keys().size(), cases.size() + 1);
    EXPECT_TRUE(logged_.empty());
}

TEST_F(UserDefaultsTest, IntegersAndTextsReadEachOther)
{
    UserDefaults defaults(file_);
    defaults.setInteger(-12, "number");
    defaults.setString("42", "numeric text");
    defaults.setString("4x", "other text");
    EXPECT_EQ(defaults.stringForKey("number"), "-12");
    EXPECT_EQ(defaults.integerForKey("numeric text"), 42);
    // The whole text has to be a number: 4x reads as 0, not as the 4 it begins with.
    EXPECT_EQ(defaults.integerForKey("other text"), 0);
    // A missing key gives no text at all, which differs from a key stored with an empty text.
    EXPECT_FALSE(defaults.stringForKey("missing"));
    EXPECT_TRUE(defaults.holdsInteger("number"));
    // It reads as 42, but the store remembers that it was set as a text.
    EXPECT_FALSE(defaults.holdsInteger("numeric text"));
}

TEST_F(UserDefaultsTest, RemovedKeysReadAsNeverWrittenAfterARestart)
{
    {
        UserDefaults defaults(file_);
        defaults.setString("smtp://mail.example:587", "mailServer");
        defaults.setInteger(1, "firstiZan");
        // Written out first, so that the removal has to take a line out of the file and not just
        // out of memory.
        ASSERT_TRUE(defaults.synchronize());
        defaults.removeObjectForKey("mailServer");
        defaults.removeObjectForKey("never there");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults restarted(file_);
    EXPECT_FALSE(restarted.stringForKey("mailServer"));
    EXPECT_TRUE(restarted.boolForKey("firstiZan"));
    EXPECT_EQ(restarted.keys(), std::vector<std::string>{"firstiZan"});
}

TEST_F(UserDefaultsTest, FileKeepsIntegerLinesAndSkipsBrokenTexts)
{
    std::filesystem::create_directories(file_.parent_path());
    // name is well formed, with an escaped quote inside. The other three texts are broken: open
    // lacks its closing quote, stray has a bare quote before its end, and escape uses a backslash
    // before q, which the format does not accept.
    std::ofstream(file_) << "bluestate=1\nname=\"a\\\"b\"\nopen=\"unterminated\nstray=\"a\"b\"\nescape=\"\\q\"\n";
    UserDefaults defaults(file_);
    EXPECT_EQ(defaults.integerForKey("bluestate"), 1);
    EXPECT_EQ(defaults.stringForKey("name"), "a\"b");
    EXPECT_FALSE(defaults.stringForKey("open"));
    EXPECT_FALSE(defaults.stringForKey("stray"));
    EXPECT_FALSE(defaults.stringForKey("escape"));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("skipped 3 bad lines"), std::string::npos) << logged_[0];

    defaults.setString("x", "text");
    ASSERT_TRUE(defaults.synchronize());
    std::ifstream in(file_);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The broken lines are gone after the write, and the quote inside name is escaped again.
    EXPECT_EQ(content, "bluestate=1\nname=\"a\\\"b\"\ntext=\"x\"\n");
}

TEST_F(UserDefaultsTest, AWriteUnderAPathThatIsAFileFails)
{
    // A regular file takes the folder's name, so the folder cannot be made and synchronize has to
    // report the failure.
    std::ofstream(folder_ / "norvalis") << "a file where the folder should be";
    UserDefaults defaults(file_);
    defaults.setInteger(1, "bluestate");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(logged_.empty());
}

// Two stores on one file, as the window and norvalis-cli settings: each writes only what it
// changed, so neither erases the other's keys, and refresh() takes in what the other wrote.
TEST_F(UserDefaultsTest, AWriterChangesOnlyTheKeysItSet)
{
    {
        UserDefaults first(file_);
        first.setString("smtp://old", "mailServer");
        first.setString("gone", "scale");
        ASSERT_TRUE(first.synchronize());
    }
    UserDefaults window(file_);
    // Both stores load before either writes, so window still has the old mailServer and scale in
    // memory while cli changes the file.
    UserDefaults cli(file_);
    cli.setString("smtp://127.0.0.1:2525", "mailServer");
    cli.setString("0.5", "continuityMax");
    cli.removeObjectForKey("scale");
    ASSERT_TRUE(cli.synchronize());
    const std::uint64_t before = window.revision();
    window.setInteger(1, "bluestate"); // a link-state change, from its copy read before
    // The write is merged with the file as it stands: it adds bluestate, keeps the mailServer that
    // cli wrote and does not bring scale back from window's older copy.
    ASSERT_TRUE(window.synchronize());
    EXPECT_NE(window.revision(), before);
    EXPECT_EQ(window.stringForKey("mailServer"), "smtp://127.0.0.1:2525") << "synchronize reads the others' keys";

    UserDefaults stored(file_);
    EXPECT_EQ(stored.stringForKey("mailServer"), "smtp://127.0.0.1:2525");
    EXPECT_EQ(stored.stringForKey("continuityMax"), "0.5");
    EXPECT_FALSE(stored.stringForKey("scale")) << "a removal is not undone by another writer";
    EXPECT_EQ(stored.integerForKey("bluestate"), 1);

    // A reader follows: the window's write, then nothing while the file is unchanged, then the
    // new value once it changes.
    EXPECT_TRUE(cli.refresh());
    EXPECT_EQ(cli.integerForKey("bluestate"), 1);
    EXPECT_FALSE(cli.refresh());
    // Set but not synchronized, so the refresh below has to read scale from the file and still
    // keep this change on top.
    cli.setString("unsaved", "mailFrom");
    stored.setString("3", "scale");
    ASSERT_TRUE(stored.synchronize());
    EXPECT_TRUE(cli.refresh());
    EXPECT_EQ(cli.stringForKey("scale"), "3");
    EXPECT_EQ(cli.stringForKey("mailFrom"), "unsaved") << "a change not yet written stays";
}

// The link state is stored at every announcement, the same one again included: a synchronize
// that would write the file's own bytes again leaves the file (no new file, no sync), and one
// that changes anything of the file as it stands now writes it.
TEST_F(UserDefaultsTest, ASynchronizeWritesOnlyWhenTheFileWouldChange)
{
    UserDefaults window(file_);
    window.setInteger(1, "bluestate");
    window.setString("smtp://127.0.0.1:2525", "mailServer");
    ASSERT_TRUE(window.synchronize());
    // Compares the inode of an open descriptor with that of the file name: they stay equal as long
    // as the file has not been replaced.
    const auto sameFile = [&](int fd) {
        struct stat open {}, named {};
        return ::fstat(fd, &open) == 0 && ::stat(file_.c_str(), &named) == 0 && open.st_ino == named.st_ino;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool written;
    };
    // Each case starts from the file the one before it left, so the order matters. bluestate is 1
    // through the first three and becomes 0 in the fourth. In the fifth, window already holds 0
    // while cli has written 1, so a comparison with window's own copy alone would skip a write
    // that is needed.
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, false},
        {"the same state again", [&] { window.setInteger(1, "bluestate"); }, false},
        {"changed and changed back", [&] { window.setInteger(0, "bluestate"); window.setInteger(1, "bluestate"); }, false},
        {"another state", [&] { window.setInteger(0, "bluestate"); }, true},
        {"set to what this store read, but another process changed it since", [&] {
             UserDefaults cli(file_);
             cli.setInteger(1, "bluestate");
             ASSERT_TRUE(cli.synchronize());
             window.setInteger(0, "bluestate");
         }, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Held open, the old file keeps its inode: a new file under the name has another.
        const int old = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(old, 0);
        each.change();
        EXPECT_TRUE(window.synchronize());
        EXPECT_EQ(!sameFile(old), each.written);
        ::close(old);
    }
    // In the fifth case cli replaces the file as well, so a new inode does not tell who wrote it.
    // The 0 here shows that window's value came last.
    EXPECT_EQ(UserDefaults(file_).integerForKey("bluestate"), 0);
    EXPECT_EQ(UserDefaults(file_).stringForKey("mailServer"), "smtp://127.0.0.1:2525");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()), {}), 2);
    EXPECT_TRUE(logged_.empty());
}

// The window refreshes on every reading: what another process finished writing is read at the
// next refresh however soon after the last one, also when the folder did not exist at first;
// nothing is read again while the file stays as it was, nor after the store's own write.
TEST_F(UserDefaultsTest, ARefreshRightAfterTheLastOneSeesWhatAnotherProcessJustWrote)
{
    UserDefaults window(file_);
    EXPECT_FALSE(window.refresh());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserDefaults cli(file_);
            // The number differs in each round, so a value left from an earlier refresh cannot
            // pass for the new one.
            cli.setInteger(round, "round");
            ::_exit(cli.synchronize() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(window.refresh());
        EXPECT_EQ(window.integerForKey("round"), round);
        EXPECT_FALSE(window.refresh());
    }
    window.setInteger(1, "bluestate");
    ASSERT_TRUE(window.synchronize());
    EXPECT_FALSE(window.refresh());
    EXPECT_EQ(window.integerForKey("round"), 3);
}

// Processes writing at once under the shared lock lose nothing.
TEST_F(UserDefaultsTest, WritersInManyProcessesLoseNoKey)
{
    constexpr int kWriters = 6;
    constexpr int kKeys = 15;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Opened after the fork, so each process has a store of its own. The key names, w0k0
            // to w5k14, never clash, so a key missing at the end points to a write that another
            // process overwrote.
            UserDefaults defaults(file_);
            bool ok = true;
            for (int key = 0; key < kKeys; ++key) {
                defaults.setInteger(key, "w" + std::to_string(writer) + "k" + std::to_string(key));
                // synchronize stands first so that it still runs after an earlier failure, while
                // ok stays false once it has become so.
                ok = defaults.synchronize() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    UserDefaults stored(file_);
    // 6 writers with 15 keys each make 90.
    EXPECT_EQ(stored.keys().size(), static_cast<std::size_t>(kWriters * kKeys));
}

TEST_F(UserDefaultsTest, TheStandardFileLiesUnderTheConfigurationFolder)
{
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may change or free the text that getenv pointed to. From here on
    // previous just tells a set variable from an unset one, which decides how it is restored.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    EXPECT_EQ(UserDefaults::defaultFile(), folder_ / "norvalis" / "defaults.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
    const char* home = std::getenv("HOME");
    EXPECT_EQ(UserDefaults::defaultFile(), std::filesystem::path(home ? home : "") / ".config" / "norvalis" / "defaults.conf");
    if (previous)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    // The standard store is shared by the whole process. The reset makes it use the test's file,
    // and standardUserDefaults must hand out that same object afterwards.
    UserDefaults& standard = UserDefaults::resetStandardUserDefaults(file_);
    EXPECT_EQ(&standard, &UserDefaults::standardUserDefaults());
    EXPECT_EQ(standard.file(), file_);
}

} // namespace
} // namespace norvalis
