/*
 * Holds NumberText to two standards: its writers must give the characters snprintf gives, and its
 * readers must accept or refuse a text as a whole table of cases lays down. For the writers, the
 * same double goes once through setFixed or setScaled into a Text and once through printfFixed,
 * and the two results are compared. Two tests switch LC_NUMERIC, which belongs to the whole
 * process, and put back "C" at their end; the snprintf comparisons rely on that, since snprintf
 * takes its decimal sign from the locale.
 */
#include "frame/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <random>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>

namespace norvalis {
namespace {

// The C library's "%.Nf", the format text built with "%%.%df" as the value rule describes it.
std::string printfFixed(double value, int decimals)
{
    char format[16];
    // The doubled percent sign survives as one, so decimals = 2 builds "%.2f".
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    // The longest text asked for here is 1e300 with three decimals: 301 digits, the point and 3
    // more make 305 characters, so nothing is cut off.
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string fixed(double value, unsigned decimals)
{
    Text text;
    NumberText::setFixed(text, value, decimals);
    return text.str();
}

TEST(NumberText, MatchesPrintfForEveryDecimalCountOfTheFrame)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> raw(0, 65535);
    for (int decimals = 0; decimals <= 15; ++decimals) {
        for (int n = 0; n < 3000; ++n) {
            // The first three rounds pin 0, -1 and 2 before random raw numbers take over; odd
            // rounds are negated.
            double value = n < 3 ? n : raw(random);
            if (n % 2)
                value = -value;
            // Dividing once per decimal is not the same as dividing by a power of ten: 7 / 10 / 10
            // is 0.06999999999999999, while 7 / 100 is 0.07.
            for (int i = 0; i < decimals; ++i)
                value /= 10.0;
            ASSERT_EQ(fixed(value, static_cast<unsigned>(decimals)), printfFixed(value, decimals))
                << value << " with " << decimals << " decimals";
        }
    }
}

TEST(NumberText, RoundsTiesToEvenAndKeepsTheSignOfZero)
{
    // 230.5, 231.5 and 0.25 are exact in binary and therefore true ties, which go to the even
    // digit. 0.35 is no tie: its double lies just below 0.35, so it rounds down to 0.3.
    const struct {
        double value;
        unsigned decimals;
        const char* text;
    } cases[] = {
        {230.5, 0, "230"}, {231.5, 0, "232"}, {0.25, 1, "0.2"}, {0.35, 1, "0.3"}, {-0.0, 0, "-0"},
        {-0.0, 2, "-0.00"}, {5000001.0, 0, "5000001"}, {65535.0, 1, "65535.0"}, {-0.04, 1, "-0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value;
}

// Every raw number of a frame at every decimal count: the digit-written text is what printf
// gives for the number divided once per decimal (negated: a sample, as only the sign differs).
TEST(NumberText, ScaledRawNumbersMatchPrintfOfTheDividedValue)
{
    for (int decimals = 0; decimals <= 15; ++decimals) {
        for (int raw = 0; raw <= 65535; ++raw) {
            for (const bool negative : {false, true}) {
                if (negative && raw % 97 != 0)
                    continue;
                // The negation comes after the conversion because an int zero has no sign: raw 0
                // with negative set must become -0.0 and print as "-0". Zero passes the % 97
                // filter, so that case is covered.
                double value = negative ? -double(raw) : double(raw);
                for (int i = 0; i < decimals; ++i)
                    value /= 10.0;
                Text text;
                NumberText::setScaled(text, static_cast<std::uint16_t>(raw), negative, static_cast<unsigned>(decimals));
                ASSERT_EQ(text, printfFixed(value, decimals))
                    << (negative ? "-" : "") << raw << " with " << decimals << " decimals";
            }
        }
    }
}

// The record's texts, whole or fractional, short or past the inline room with their prefix.
TEST(NumberText, SetFixedMatchesPrintfBetweenPrefixAndSuffix)
{
    const double values[] = {0.0, -0.0, 1.0, -231.0, 400.0, 65535.0, 5000001.0, 5000002.0, 999999999999999.0,
                             1e15, -1e15, 1e300, 230.5, 231.5, -0.5, 0.68, 2304.0 / 10.0};
    for (const double value : values) {
        for (const unsigned decimals : {0u, 1u, 3u}) {
            // Starting from a filled Text shows that setFixed replaces the contents instead of
            // appending to them.
            Text text("before");
            NumberText::setFixed(text, value, decimals);
            EXPECT_EQ(text, printfFixed(value, static_cast<int>(decimals))) << value << " " << decimals;
            NumberText::setFixed(text, value, decimals, "UL:", " V");
            EXPECT_EQ(text, "UL:" + printfFixed(value, static_cast<int>(decimals)) + " V") << value << " " << decimals;
        }
    }
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    // A locale with a decimal comma, when the machine has one; Qt applications adopt the user's.
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : locales) {
        // setlocale returns null for a locale the machine lacks and leaves the current one in
        // force.
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(fixed(123.45, 2), "123.45") << name;
    }
    std::setlocale(LC_NUMERIC, "C");
}

TEST(NumberText, ReadsOnlyATextThatIsOneNumberWhole)
{
    EXPECT_EQ(NumberText::whole<int>("42"), 42);
    EXPECT_EQ(NumberText::whole<int>("-7"), -7);
    EXPECT_EQ(NumberText::whole<double>("2.5e3"), 2500.0);
    // The second argument is the number base; the digits come without a "0x" prefix.
    EXPECT_EQ(NumberText::whole<unsigned long>("1f", 16), 0x1Fu);
    EXPECT_EQ(NumberText::whole<std::int64_t>("9223372036854775807"), INT64_MAX);
    // The last text is INT64_MAX + 1, so overflow gives no value instead of a clamped one. "0x10"
    // fails in base ten because the number ends at the x.
    for (const char* bad : {"", " 1", "1 ", "+1", "1x", "x1", "0x10", "9223372036854775808"})
        EXPECT_EQ(NumberText::whole<std::int64_t>(bad), std::nullopt) << '"' << bad << '"';
    // A negative text is refused for an unsigned type, not wrapped round to a large number.
    EXPECT_EQ(NumberText::whole<unsigned>("-1"), std::nullopt);
    EXPECT_EQ(NumberText::whole<std::uint32_t>("4294967296"), std::nullopt);
    // In fixed format the number ends after the 1, and the unread "e3" means the text is not one
    // whole number.
    EXPECT_EQ(NumberText::whole<double>("1e3", std::chars_format::fixed), std::nullopt);
    EXPECT_EQ(NumberText::whole<double>("1.5", std::chars_format::fixed), 1.5);
}

TEST(NumberText, WithinKeepsTheBoundsAndRefusesWhatIsNoNumber)
{
    // Both bounds belong to the range.
    EXPECT_EQ(NumberText::within(std::string_view("6"), 6, 63), 6);
    EXPECT_EQ(NumberText::within(std::string_view("63"), 6, 63), 63);
    EXPECT_EQ(NumberText::within(std::string_view("64"), 6, 63), std::nullopt);
    // NaN compares false with everything, so a check that only asks whether the value is below the
    // minimum or above the maximum would let it through.
    EXPECT_EQ(NumberText::within(std::string_view("nan"), 0.5, 4.0), std::nullopt);
    EXPECT_EQ(NumberText::within(std::string_view("inf"), 0.5, 4.0), std::nullopt);
}

TEST(NumberText, LeadingReadsTheNumberATextStartsWith)
{
    // Unlike whole, leading ignores what follows the number, but the number has to begin at the
    // first character.
    EXPECT_EQ(NumberText::leading<double>("30mA"), 30.0);
    EXPECT_EQ(NumberText::leading<int>("12 apples"), 12);
    EXPECT_EQ(NumberText::leading<int>("mA30"), std::nullopt);
    EXPECT_EQ(NumberText::leading<int>(""), std::nullopt);
}

TEST(NumberText, ReadsNumbersWhateverTheProcessLocale)
{
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(NumberText::whole<double>("123.45"), 123.45) << name;
        // The comma is refused even while the active locale uses it as its decimal sign.
        EXPECT_EQ(NumberText::whole<double>("123,45"), std::nullopt) << name;
    }
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
} // namespace norvalis
