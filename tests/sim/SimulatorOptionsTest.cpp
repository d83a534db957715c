/*
 * Feeds a table of argument strings to SimulatorOptions::parseUriArgument and checks either the
 * scenario, rate and seed it stored or a piece of its error text. Each row starts from a fresh
 * SimulatorOptions, so whatever the argument leaves out shows the default: tour, 4 and 1. In a
 * rejected row the scenario, rate and seed columns are placeholders that nothing compares.
 */
#include "sim/SimulatorOptions.h"

#include <ostream>

#include <gtest/gtest.h>

namespace norvalis {
namespace {

struct UriCase {
    std::string argument;
    bool valid;
    std::string scenario;
    double rate;
    std::uint32_t seed;
    std::string errorPart;  // for an invalid argument
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UriCase& c, std::ostream* out)
{
    *out << (c.argument.empty() ? std::string("(empty)") : c.argument);
}

class SimUriTest : public ::testing::TestWithParam<UriCase> {};

TEST_P(SimUriTest, ParsesScenarioRateAndSeed)
{
    const UriCase& c = GetParam();
    SimulatorOptions options;
    std::string error;
    ASSERT_EQ(SimulatorOptions::parseUriArgument(c.argument, options, &error), c.valid) << error;
    if (!c.valid) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        return;
    }
    EXPECT_EQ(options.scenario, c.scenario);
    EXPECT_DOUBLE_EQ(options.rate, c.rate);
    EXPECT_EQ(options.seed, c.seed);
}

// The rows sit on the edges. Seed 4294967295, the largest 32-bit value, passes and 4294967296 is
// refused. Rates of 0, -3, nan, inf and 100001 are refused, and so is trailing text: max gives
// kUnlimitedRate but maximum is an error. A rate or seed left empty after its sign is an error
// too, not a request for the default.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SimUriTest,
    ::testing::Values(UriCase{"", true, "tour", 4.0, 1, ""}, UriCase{"loop", true, "loop", 4.0, 1, ""},
                      UriCase{"tour@20", true, "tour", 20.0, 1, ""}, UriCase{"@0.5", true, "tour", 0.5, 1, ""},
                      UriCase{"loop@max", true, "loop", SimulatorOptions::kUnlimitedRate, 1, ""},
                      UriCase{"loop@maximum", false, "", 0, 0, "bad rate 'maximum'"},
                      UriCase{"loop@inf", false, "", 0, 0, "bad rate 'inf'"},
                      UriCase{"rcdauto@8,seed=7", true, "rcdauto", 8.0, 7, ""},
                      UriCase{"rcd,seed=4294967295", true, "rcd", 4.0, 4294967295u, ""},
                      UriCase{"nope", false, "", 0, 0, "unknown scenario 'nope' (scenarios: tour, earth"},
                      UriCase{"tour@", false, "", 0, 0, "bad rate ''"}, UriCase{"tour@0", false, "", 0, 0, "bad rate '0'"},
                      UriCase{"tour@-3", false, "", 0, 0, "bad rate"}, UriCase{"tour@nan", false, "", 0, 0, "bad rate"},
                      UriCase{"tour@100001", false, "", 0, 0, "bad rate"}, UriCase{"tour@4x", false, "", 0, 0, "bad rate"},
                      UriCase{"tour,seed=", false, "", 0, 0, "bad seed"},
                      UriCase{"tour,seed=-1", false, "", 0, 0, "bad seed '-1'"},
                      UriCase{"tour,seed=4294967296", false, "", 0, 0, "bad seed"},
                      UriCase{"tour,rate=3", false, "", 0, 0, "bad simulator option 'rate=3'"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace norvalis
