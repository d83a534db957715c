/*
 * Runs a table of texts through ProtectiveDevice::parse() and checks the curve, rating and maximum
 * Zs of those that read.
 */
#include "verdict/ProtectiveDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvalis {
namespace {

TEST(ProtectiveDevice, ReadsCurveAndRating)
{
    struct Case {
        const char* text;
        bool valid;
        char curve;
        int rating;
        double maximumZs; // ohms, as the tables round it
    };
    // Lower case and outer spaces read; an inner space, a sign or a trailing letter does not. 5
    // and 64 lie just outside the ratings 6 to 63.
    const Case cases[] = {
        {"B32", true, 'B', 32, 1.37}, {"b6", true, 'B', 6, 7.28},   {" C16 ", true, 'C', 16, 1.37},
        {"D63", true, 'D', 63, 0.17}, {"B5", false, 0, 0, 0},       {"B64", false, 0, 0, 0},
        {"E32", false, 0, 0, 0},      {"B32A", false, 0, 0, 0},     {"B", false, 0, 0, 0},
        {"", false, 0, 0, 0},         {"B-32", false, 0, 0, 0},     {"B 32", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto device = ProtectiveDevice::parse(c.text);
        ASSERT_EQ(device.has_value(), c.valid) << '"' << c.text << '"';
        if (!device)
            continue;
        EXPECT_EQ(device->curve(), c.curve) << c.text;
        EXPECT_EQ(device->rating(), c.rating) << c.text;
        // Half of the last tabulated digit: 0.95 × 230 V / (5 × 32 A) = 1.3656 Ω counts as 1.37 Ω.
        EXPECT_NEAR(device->maximumZs(), c.maximumZs, 0.005) << c.text;
    }
}

} // namespace
} // namespace norvalis
