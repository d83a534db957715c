/*
 * Checks fixed-decimal number formatting against the C library. A seeded random sweep compares
 * both outputs for 0 to 15 decimals, a table pins rounding ties and signed zeros, and a locale
 * loop demands a decimal point whatever LC_NUMERIC says.
 */
#include "link/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <random>
#include <string>

namespace norvalis {
namespace {

// The C library's "%.Nf", the format text built with "%%.%df" as the value rule describes it.
std::string printfFixed(double value, int decimals)
{
    // The doubled percent sign survives the first pass: decimals = 2 gives the format "%.2f".
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(NumberText, MatchesPrintfForEveryDecimalCountOfTheFrame)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> raw(0, 65535);
    for (int decimals = 0; decimals <= 15; ++decimals) {
        for (int n = 0; n < 3000; ++n) {
            double value = n < 3 ? n : raw(random);
            if (n % 2)
                value = -value;
            // Repeated division turns raw 12345 with 2 decimals into about 123.45, with its binary
            // rounding errors.
            for (int i = 0; i < decimals; ++i)
                value /= 10.0;
            ASSERT_EQ(NumberText::fixed(value, static_cast<unsigned>(decimals)), printfFixed(value, decimals))
                << value << " with " << decimals << " decimals";
        }
    }
}

TEST(NumberText, RoundsTiesToEvenAndKeepsTheSignOfZero)
{
    // 0.25 is an exact tie and goes to the even 0.2; 0.35 is stored slightly below 0.35, so it
    // rounds down to 0.3.
    const struct {
        double value;
        unsigned decimals;
        const char* text;
    } cases[] = {
        {230.5, 0, "230"}, {231.5, 0, "232"}, {0.25, 1, "0.2"}, {0.35, 1, "0.3"}, {-0.0, 0, "-0"},
        {-0.0, 2, "-0.00"}, {5000001.0, 0, "5000001"}, {65535.0, 1, "65535.0"}, {-0.04, 1, "-0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::fixed(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    // A locale with a decimal comma, when the machine has one; Qt applications adopt the user's.
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : locales) {
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(NumberText::fixed(123.45, 2), "123.45") << name;
    }
    // The locale belongs to the whole process, so it is set back for later tests.
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
} // namespace norvalis
