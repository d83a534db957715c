// Numbers as JSON: the shortest text that reads back, whole numbers included.
#include "cli/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace norvalis {
namespace {

// The shorter of plain and exponent form wins, and plain wins a tie: 100000 becomes 1e+05 (5
// characters against 6), while 1200000 stays, as 1.2e+06 is just as long. Negative zero keeps its
// fraction, because a reader may take -0 for an integer and lose the sign.
TEST(Json, NumbersAreTheirShortestForm)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0.0"},
        {25.0, "25"},
        {-12345.0, "-12345"},
        {50000.0, "50000"},
        {99999.0, "99999"},
        {100000.0, "1e+05"},
        {-1000000.0, "-1e+06"},
        {1200000.0, "1200000"},
        {12000000.0, "1.2e+07"},
        {5000001.0, "5000001"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"},
        {1234567890123456.0, "1234567890123456"},
        {1e21, "1e+21"},
        {0.1, "0.1"},
        {-6.5535e-11, "-6.5535e-11"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::Json::number(c.value), c.text) << c.text;
}

} // namespace
} // namespace norvalis
