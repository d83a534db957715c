/*
 * Checks how stored texts become verdict settings and what is logged when one does not read. Most
 * cases go through load(), which serves the texts from a map and collects the log lines, so
 * settings and log can be compared side by side. One case passes the settings on to a
 * ReadingJudge, and another takes them from a defaults file. The log sink is shared state, so code
 * that replaces it here puts the previous one back.
 */
#include "verdict/VerdictDefaults.h"

#include "platform/Log.h"
#include "tests/frame/Decode.h"
#include "tests/verdict/Frames.h"
#include "platform/UserDefaults.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>
#include <string>
#include <vector>

namespace norvalis {
namespace {

// A key missing from the map is reported as no value, which differs from a stored empty text.
// Without a log vector the lines are dropped.
VerdictSettings load(const std::map<std::string, std::string>& stored, std::vector<std::string>* log = nullptr)
{
    const Log::Sink previous = Log::setSink([log](std::string_view line) {
        if (log)
            log->emplace_back(line);
    });
    const VerdictSettings settings = VerdictDefaults::fromTexts([&](const std::string& key) -> std::optional<std::string> {
        const auto found = stored.find(key);
        return found == stored.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
    // The sink holds a pointer to the caller's vector, so it is taken out before that vector can
    // go away.
    Log::setSink(previous);
    return settings;
}

TEST(VerdictDefaults, ReadsEachSettingFromItsText)
{
    const VerdictSettings none = load({});
    EXPECT_EQ(none.protectiveDevice.text(), "");
    EXPECT_FALSE(none.protectiveDevice.device());
    EXPECT_EQ(none.protectiveDevice.problem(), "");
    EXPECT_FALSE(none.breakingCapacity);
    EXPECT_FALSE(none.continuityMax);
    // The one number with a default: without a stored text it is 30 mA, while the other two stay
    // unset.
    EXPECT_EQ(none.rcdRatedCurrent, 30.0);

    const VerdictSettings all = load({{"protectiveDevice", "C16"},
                                      {"breakingCapacity", "6"},
                                      {"continuityMax", " 0.5 "},
                                      {"rcdRatedCurrent", "100"}});
    EXPECT_EQ(all.protectiveDevice.text(), "C16");
    ASSERT_TRUE(all.protectiveDevice.device());
    EXPECT_EQ(all.protectiveDevice.device()->curve(), 'C');
    EXPECT_EQ(all.protectiveDevice.device()->rating(), 16);
    EXPECT_EQ(all.breakingCapacity, 6.0);
    EXPECT_EQ(all.continuityMax, 0.5);
    EXPECT_EQ(all.rcdRatedCurrent, 100.0);
}

// The same text goes into two settings, so one that does not read gives two log lines. An empty
// text counts as not set and gives none. The breaking capacity is then left unset and the rated
// current falls back to 30.
TEST(VerdictDefaults, ANumberThatDoesNotReadIsLeftUnsetAndLogged)
{
    struct Case {
        const char* text;
        bool reads;
    };
    // Only positive, finite numbers with nothing after them read. 1e400 is beyond the range of a
    // double and is refused like "inf".
    const Case cases[] = {{"6", true},    {"6.5", true}, {"0", false},   {"-6", false}, {"6kA", false},
                          {"six", false}, {"", false},   {"nan", false}, {"inf", false}, {"1e400", false}};
    for (const Case& c : cases) {
        std::vector<std::string> log;
        const VerdictSettings settings = load({{"breakingCapacity", c.text}, {"rcdRatedCurrent", c.text}}, &log);
        EXPECT_EQ(settings.breakingCapacity.has_value(), c.reads) << '"' << c.text << '"';
        EXPECT_EQ(settings.rcdRatedCurrent, c.reads ? VerdictDefaults::positiveNumber(c.text).value() : 30.0)
            << c.text;
        const bool blank = std::string(c.text).empty();
        EXPECT_EQ(log.size(), c.reads || blank ? 0u : 2u) << '"' << c.text << '"';
    }
}

TEST(VerdictDefaults, ADeviceThatDoesNotReadIsLoggedByItsValue)
{
    // A single space is a text that does not read and is logged, unlike the empty text at the end
    // of this test.
    const std::pair<const char*, bool> cases[] = {{"B32", true}, {"c16", true}, {"D6", true}, {"Z999", false},
                                                  {"B0", false}, {"B64", false}, {" ", false}};
    for (const auto& [text, reads] : cases) {
        std::vector<std::string> log;
        const VerdictSettings settings = load({{"protectiveDevice", text}}, &log);
        EXPECT_EQ(settings.protectiveDevice.text(), text) << "the text stays, for the stored settings";
        EXPECT_EQ(settings.protectiveDevice.device().has_value(), reads) << text;
        if (reads) {
            EXPECT_TRUE(log.empty()) << text;
        } else {
            // Stops this test here if no line came, since log[0] is read next.
            ASSERT_EQ(log.size(), 1u) << text;
            EXPECT_EQ(log[0], std::string("verdict setting protectiveDevice is not a curve B, C or D with a rating of "
                                          "6 to 63 A: ") + text);
        }
    }
    std::vector<std::string> log;
    load({{"protectiveDevice", ""}}, &log);
    EXPECT_TRUE(log.empty()) << "an empty device is no device";
}

// Read once: the log line comes with the settings, the note with every loop reading.
TEST(VerdictDefaults, AnUnreadableProtectiveDeviceIsLoggedOnceAndNotedAtEveryLoopReading)
{
    std::vector<std::string> log;
    const VerdictSettings settings = load({{"protectiveDevice", "B99"}}, &log);
    ASSERT_EQ(log.size(), 1u);
    // load() has already put its own sink away, so the same vector is attached again. A count that
    // is still 1 after two readings shows that judging adds the note without logging.
    const Log::Sink previous = Log::setSink([&log](std::string_view line) { log.emplace_back(line); });
    const ReadingJudge judge(settings);
    for (int reading = 0; reading < 2; ++reading)
        EXPECT_EQ(judge.judge(test::Decode::frame(test::Frames::loop(0, 50, 2))).note,
                  "protective device \"B99\" not understood: the rating is a whole number of 6 to 63 A");
    Log::setSink(previous);
    EXPECT_EQ(log.size(), 1u);
}

TEST(VerdictDefaults, LoadsTheTextsOfTheStandardUserDefaults)
{
    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("verdict-defaults-" + std::to_string(::getpid()) + ".conf");
    {
        UserDefaults& defaults = UserDefaults::resetStandardUserDefaults(file);
        defaults.setString("B32", "protectiveDevice");
        defaults.setString("6", "breakingCapacity");
        defaults.setInteger(100, "rcdRatedCurrent"); // a value stored as a number reads as its text
        ASSERT_TRUE(defaults.synchronize());
    }
    // The defaults are set up again on the same file after synchronize(), so load() works from
    // what was stored.
    UserDefaults::resetStandardUserDefaults(file);
    const VerdictSettings settings = VerdictDefaults::load();
    EXPECT_EQ(settings.protectiveDevice.text(), "B32");
    EXPECT_EQ(settings.breakingCapacity, 6.0);
    EXPECT_FALSE(settings.continuityMax);
    EXPECT_EQ(settings.rcdRatedCurrent, 100.0);
    std::filesystem::remove(file);
}

} // namespace
} // namespace norvalis
