// The window's size and scale from the command line, and the factor fitted to a screen.
#include "platform/UserDefaults.h"
#include "shell/LaunchOptions.h"
#include "shell/ScaleChoice.h"
#include "shell/ScreenBounds.h"
#include "shell/WindowScale.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

// The factor is 0.85 * available / window, cut down to a multiple of 1/8 and never below 1. For
// 1040 and 568 that is 884 / 568 = 1.556, or 12.45 eighths, which gives 12 / 8 = 1.5. Unlike
// parse, fitting does not stop at 4: 2160 over 320 gives 5.625.
TEST(WindowScale, fitsAboutEightyFivePercentOfTheScreenInEighthSteps)
{
    struct Case {
        double available, window, factor;
    };
    const Case cases[] = {
        {1040, 568, 1.5},   // 1920 x 1080 with a panel: 1.556
        {1410, 568, 2.0},   // 2560 x 1440: 2.11
        {2120, 568, 3.125}, // 3840 x 2160: 3.17
        {728, 568, 1.0},    // 1366 x 768: 1.09
        {728, 480, 1.25},   // the same in the short layout: 1.29
        {600, 568, 1.0},    // smaller than the window: never below 1
        {1.5 * 568 / 0.85, 568, 1.5}, // exactly 1.5, up to rounding
        {1.375 * 480 / 0.85, 480, 1.375},
        {1040, 1366, 1.0},  // the tallest window
        {2160, 320, 5.625}, // the smallest window on a tall screen: 5.74
        {0, 568, 1.0},      // no screen known
        {-5, 568, 1.0},
    };
    // Exact comparison of doubles works because multiples of 1/8 have an exact binary form. The
    // cases built by dividing by 0.85 may land a hair under their step, where a plain floor would
    // give 1.375 instead of 1.5.
    for (const Case& c : cases)
        EXPECT_EQ(WindowScale::fitting(c.available, c.window), c.factor) << c.available << " / " << c.window;
}

TEST(WindowScale, takesTheShortLayoutWhereTheDefaultWouldOpenBelowOneAndAQuarter)
{
    struct Case {
        double available, height, factor;
        const char* line;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {600, 480, 1.0, "window 320x480 at 1: 320x568 would open at 1"},
        {738, 480, 1.25, "window 320x480 at 1.25: 320x568 would open at 1"}, // a 768 screen less a panel
        {768, 480, 1.25, "window 320x480 at 1.25: 320x568 would open at 1.125"},
        {800, 480, 1.375, "window 320x480 at 1.375: 320x568 would open at 1.125"},
        {1050, 568, 1.5, "window 320x568 at 1.5"},
        {1080, 568, 1.5, "window 320x568 at 1.5"},
        {1440, 568, 2.125, "window 320x568 at 2.125"},
        {0, 568, 1.0, "window 320x568 at 1"},   // no screen known
        {-1, 568, 1.0, "window 320x568 at 1"},  // a broken one
        {nan, 568, 1.0, "window 320x568 at 1"},
    };
    for (const Case& c : cases) {
        // The false says that nobody asked for this size, which is what lets choose change the
        // height.
        const WindowScale::Choice choice = WindowScale::choose(c.available, QSizeF(320, 568), false);
        EXPECT_EQ(choice.layout, QSizeF(320, c.height)) << c.available;
        EXPECT_EQ(choice.factor, c.factor) << c.available;
        EXPECT_EQ(choice.line(), c.line) << c.available;
    }
}

TEST(WindowScale, keepsALayoutThatWasAskedForEvenWhereItOpensSmall)
{
    // The true marks the size as requested, so it is kept although 0.85 * 738 / 667 = 0.94 is only
    // raised to 1. The line then names no alternative.
    const WindowScale::Choice choice = WindowScale::choose(738, QSizeF(375, 667), true);
    EXPECT_EQ(choice.layout, QSizeF(375, 667));
    EXPECT_EQ(choice.factor, 1.0);
    EXPECT_EQ(choice.line(), "window 375x667 at 1");
}

TEST(WindowScale, acceptsFactorsFromHalfToFour)
{
    // Both ends, 0.5 and 4, are accepted. The whole text must be a plain decimal: a leading space,
    // trailing letters, an exponent, nan and inf are refused even though common number parsers
    // take some of them.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1", 1.0}, {"1.5", 1.5}, {"0.5", 0.5}, {"4", 4.0}, {"2.25", 2.25},
        {"0.4", std::nullopt}, {"4.01", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
        {"", std::nullopt}, {"1.5x", std::nullopt}, {"x1.5", std::nullopt}, {"1e0", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {" 2", std::nullopt},
    };
    for (const auto& [text, factor] : cases)
        EXPECT_EQ(WindowScale::parse(text), factor) << '"' << text << '"';
}

TEST(ScreenBounds, acceptsSizesWithinTheBoundsOnly)
{
    // Width runs from 240 to 1024 and height from 320 to 1366, ends included. Fractions and a
    // capital X are accepted.
    const std::pair<const char*, std::optional<QSizeF>> cases[] = {
        {"320x568", QSizeF(320, 568)},
        {"375X667", QSizeF(375, 667)},
        {"240x320", QSizeF(240, 320)},
        {"1024x1366", QSizeF(1024, 1366)},
        {"320.5x568.5", QSizeF(320.5, 568.5)},
        {"10x10", std::nullopt},
        {"99999x99999", std::nullopt},
        {"239x568", std::nullopt},
        {"1025x568", std::nullopt},
        {"320x319", std::nullopt},
        {"320x1367", std::nullopt},
        {"320", std::nullopt},
        {"x568", std::nullopt},
        {"320x", std::nullopt},
        {"320x568x2", std::nullopt},
        {"wide", std::nullopt},
        {"-320x568", std::nullopt},
        {"nanxnan", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(ScreenBounds::parse(text), size) << '"' << text << '"';
}

TEST(LaunchOptions, oneMessageForEveryRefusedScreenOrScale)
{
    using Arguments = std::vector<std::string>;
    // The last entry has no value after the option and must end in the same message as a bad
    // value.
    for (const Arguments& bad : {Arguments{"--screen", "10x10"}, {"--screen", "99999x99999"}, {"--screen", "wide"},
                                 {"--screen", "320x"}, {"--screen", "0x0"}, {"--screen"}}) {
        std::string error;
        EXPECT_FALSE(LaunchOptions::parse(bad, &error)) << bad.back();
        EXPECT_EQ(error, ScreenBounds::kRefusal) << bad.back();
    }
    for (const Arguments& bad : {Arguments{"--scale", "0"}, {"--scale", "9"}, {"--scale", "big"},
                                 {"--scale", "1.5.5"}, {"--scale"}}) {
        std::string error;
        EXPECT_FALSE(LaunchOptions::parse(bad, &error)) << bad.back();
        EXPECT_EQ(error, WindowScale::kRefusal) << bad.back();
    }
    std::string error;
    const auto options = LaunchOptions::parse({"--scale", "1.75", "--screen", "240x320"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->scale, 1.75);
    EXPECT_EQ(options->screen, QSizeF(240, 320));
    EXPECT_FALSE(LaunchOptions::parse({})->scale) << "no factor unless asked";
}

} // namespace
} // namespace norvalis::test

namespace norvalis::test {
namespace {

// The setting holds a text when set with norvalis-cli settings, or a whole number.
TEST(ScaleChoice, readsTheSettingAsTextOrWholeNumber)
{
    // ScaleChoice reads the shared settings, so the test starts from an empty in-memory store and
    // resets it at the end, leaving no scale behind for a later test.
    UserDefaults& defaults = UserDefaults::resetStandardUserDefaultsInMemory();
    EXPECT_EQ(ScaleChoice::fromSetting(), std::nullopt);
    defaults.setString("1.25", WindowScale::kSettingKey);
    EXPECT_EQ(ScaleChoice::fromSetting(), 1.25);
    defaults.setInteger(2, WindowScale::kSettingKey);
    EXPECT_EQ(ScaleChoice::fromSetting(), 2.0);
    // An unreadable text gives no factor; the 2 stored before under the same key does not come
    // back.
    defaults.setString("huge", WindowScale::kSettingKey);
    EXPECT_EQ(ScaleChoice::fromSetting(), std::nullopt);
    UserDefaults::resetStandardUserDefaultsInMemory();
}

} // namespace
} // namespace norvalis::test
