/*
 * Runs the simulated tester frame by frame, decodes its frames with the program's own decoder and
 * checks that the readings are plausible for each function. Most tests go through forEachReading,
 * which repeats a scenario for several seeds and passes each record on with its raw frame. Since
 * not every reading carries a result, the checks skip the empty ones and use flags, sets or
 * counters to prove at the end that the interesting ones did occur. AutoTable rebuilds the
 * trip-time table from the stream, and expectAutoSequence judges each finished sequence.
 */
#include "sim/SimulatedTester.h"

#include "frame/FunctionCode.h"
#include "frame/ReadingRecord.h"
#include "tests/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <array>
#include <functional>
#include <set>
#include <string>

namespace norvalis {
namespace {

using test::decode;

constexpr std::size_t kTwoTours = 400;  // one tour of all functions is about 170 frames

// The numeric value of a field means something only when it is neither without data nor
// overloaded, so the range checks ask this first.
bool shows(const ValueField& field)
{
    return !field.NoData && !field.OlData;
}

// Decodes `count` frames of each seed and hands the records on with the frame they came from.
void forEachReading(const std::string& scenario, std::size_t count,
                    const std::function<void(const ReadingRecord&, const SimulatedTester::Frame&)>& check)
{
    // The tester is created anew for each seed, so each run starts at the scenario's first frame.
    // State that a caller keeps in its check carries over from one seed to the next.
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        std::string error;
        auto tester = SimulatedTester::create(scenario, seed, &error);
        ASSERT_TRUE(tester) << error;
        for (std::size_t i = 0; i < count; ++i) {
            const auto frame = tester->nextFrame();
            check(decode(frame), frame);
        }
    }
}

struct ScenarioCase {
    std::string name;
    std::set<char> functions;  // the function codes its readings decode to, every one of them seen
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ScenarioCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScenarioTest : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(ScenarioTest, EveryFrameDecodesToTheScenarioFunctions)
{
    std::set<char> seen;
    forEachReading(GetParam().name, kTwoTours, [&](const ReadingRecord& record, const auto&) {
        // A failed ASSERT leaves only this lambda, so the remaining frames are still checked.
        ASSERT_NE(record.iFunction, 0);
        ASSERT_TRUE(GetParam().functions.count(static_cast<char>(record.iFunction))) << record.iFunction;
        ASSERT_TRUE(record.strfunction.has_value());
        seen.insert(static_cast<char>(record.iFunction));
    });
    // The loop proves that no foreign function appears; comparing the sets also proves that none
    // of the listed ones is missing.
    EXPECT_EQ(seen, GetParam().functions);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTest,
                         ::testing::Values(ScenarioCase{"tour", {'1', '2', '3', '4', '5', '6', '7'}},
                                           ScenarioCase{"earth", {'1'}}, ScenarioCase{"insulation", {'2'}},
                                           ScenarioCase{"lowohm", {'3'}}, ScenarioCase{"voltage", {'4'}},
                                           ScenarioCase{"loop", {'5'}}, ScenarioCase{"rcd", {'6'}},
                                           ScenarioCase{"rcdauto", {'7'}}),
                         [](const auto& info) { return info.param.name; });

TEST(SimulatedTester, ScenarioListMatchesTheScenariosAndUnknownNamesAreRefused)
{
    std::set<std::string> names;
    for (const auto& scenario : SimulatedTester::scenarios()) {
        names.insert(scenario.name);
        EXPECT_TRUE(SimulatedTester::isScenario(scenario.name));
        EXPECT_FALSE(scenario.summary.empty());
    }
    EXPECT_EQ(names, (std::set<std::string>{"tour", "earth", "insulation", "lowohm", "voltage", "loop", "rcd", "rcdauto"}));
    std::string error;
    // The capital T shows that scenario names are matched with regard to case.
    EXPECT_EQ(SimulatedTester::create("Tour", 1, &error), nullptr);
    EXPECT_NE(error.find("unknown scenario 'Tour'"), std::string::npos) << error;
    EXPECT_NE(error.find("rcdauto"), std::string::npos) << error;
}

TEST(SimulatedTester, SameSeedGivesTheSameBytesAnotherSeedOtherValues)
{
    const auto first = test::simulatedBytes("tour", 7, kTwoTours);
    ASSERT_EQ(first.size(), kTwoTours * 36);
    EXPECT_EQ(first, test::simulatedBytes("tour", 7, kTwoTours));
    EXPECT_NE(first, test::simulatedBytes("tour", 8, kTwoTours));
    // Each use of a function draws new values: the second earth test differs from the first.
    const auto earth = test::simulatedBytes("earth", 7, 30);
    // The 30 frames are split at byte 540 into halves of equal length, so a difference can only
    // come from their contents.
    EXPECT_NE(std::vector<std::uint8_t>(earth.begin(), earth.begin() + 15 * 36),
              std::vector<std::uint8_t>(earth.begin() + 15 * 36, earth.end()));
}

// The live screen's trip-time table: with the test flag held it takes the main reading of the
// 3rd, 5th, .. 13th consecutive flagged RCD Auto reading into rows 1..6; a sequence ends after
// 13 readings or when the flag drops.
struct AutoTable {
    struct Filled {
        std::array<std::string, 6> rows;
        std::vector<unsigned> steps;  // value-1 step bits of the readings written
        std::set<int> rated;          // rated current indexes of the readings written
    };

    int count = 0;
    Filled current;
    std::vector<Filled> filled;

    // A sequence writes its first row at the third reading, so a shorter one has nothing to keep
    // and is dropped. Calling this with no sequence open does nothing, which lets feed call it on
    // each unflagged reading.
    void finish()
    {
        if (count >= 3)
            filled.push_back(current);
        count = 0;
    }

    // Readings must arrive in stream order, because the row follows from the count alone. A
    // sequence still open after the last reading is not in filled, since only a later reading or
    // the 13th one closes it.
    void feed(const ReadingRecord& record, const SimulatedTester::Frame& frame)
    {
        if (!isFunction(record.iFunction, FunctionCode::RcdAuto) || !record.bTest) {
            finish();
            return;
        }
        // Rows are cleared at the start of a sequence, so those a short sequence never reaches
        // stay empty instead of showing the previous one's texts.
        if (++count == 1)
            current = {};
        if (count >= 3 && count % 2 == 1) {
            // Count 3 gives (3 - 1) / 2 - 1 = row 0, and count 13 gives row 5. A sequence of four
            // steps is done with count 9, row 3.
            current.rows[static_cast<std::size_t>((count - 1) / 2 - 1)] = record.strValue1.value_or("");
            current.steps.push_back(frame.parts.values[0].status & 0xF);
            current.rated.insert(record.iSubFuncF2);
        }
        // Closing here means that a 14th flagged reading in a row would open a new sequence.
        if (count == 13)
            finish();
    }
};

// 30 and 100 mA (indexes 0, 1) run all six steps; 300 and 500 mA (2, 3) have no x5 tests.
void expectAutoSequence(const AutoTable::Filled& filled)
{
    // The rated current must not change within a sequence. The check also guards the dereference
    // of begin() below.
    ASSERT_EQ(filled.rated.size(), 1u);
    const int rated = *filled.rated.begin();
    ASSERT_TRUE(rated >= 0 && rated <= 3) << rated;
    const std::size_t rows = rated <= 1 ? 6 : 4;
    // The step bits jump from 3 to 6, so they cannot be used as row numbers; the last two, 6 and
    // 7, are the x5 steps that the larger currents leave out.
    const std::vector<unsigned> steps = rows == 6 ? std::vector<unsigned>{0, 1, 2, 3, 6, 7}
                                                  : std::vector<unsigned>{0, 1, 2, 3};
    EXPECT_EQ(filled.steps, steps) << "rated index " << rated;
    for (std::size_t row = 0; row < 6; ++row) {
        const std::string& text = filled.rows[row];
        if (row >= rows) {
            EXPECT_TRUE(text.empty()) << "row " << row + 1 << ": " << text;
            continue;
        }
        if (row < 2) {  // x1/2: the RCD must hold for the whole test window
            EXPECT_TRUE(text == "> 300" || text == "> 500") << text;
            continue;
        }
        // std::stod throws on an empty text, so a missing row has to stop the check before it.
        ASSERT_FALSE(text.empty());
        const double ms = std::stod(text);
        EXPECT_TRUE(ms > 5.0 && ms < 300.0) << "row " << row + 1 << ": " << text;
    }
}

TEST(SimulatedTester, RcdAutoFillsTheTripTableInStepOrder)
{
    AutoTable table;
    forEachReading("tour", kTwoTours, [&](const ReadingRecord& record, const auto& frame) { table.feed(record, frame); });
    // One table serves all five seeds, so the count of 10 also relies on no seed's run ending
    // inside a sequence: the next seed's first frames would then close or extend it. The frames
    // left over after two tours must not complete a third sequence either.
    ASSERT_EQ(table.filled.size(), 10u);  // once per tour, two tours for each of five seeds
    for (const AutoTable::Filled& filled : table.filled)
        expectAutoSequence(filled);
}

TEST(SimulatedTester, RcdAutoRunsEveryRatedCurrentOfTheTable)
{
    std::set<int> rated;
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        std::string error;
        auto tester = SimulatedTester::create("rcdauto", seed, &error);
        ASSERT_TRUE(tester) << error;
        // A new table for each seed keeps the end of one run from joining the start of the next.
        AutoTable table;  // a sequence cut off by the last frame is left out
        for (std::size_t i = 0; i < kTwoTours; ++i) {
            const auto frame = tester->nextFrame();
            table.feed(decode(frame), frame);
        }
        for (const AutoTable::Filled& filled : table.filled) {
            expectAutoSequence(filled);
            rated.insert(filled.rated.begin(), filled.rated.end());
        }
    }
    EXPECT_EQ(rated, (std::set<int>{0, 1, 2, 3}));  // 30, 100, 300 and 500 mA
}

TEST(SimulatedTester, TourShowsAlarmOverloadAndNoDataInEveryPass)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        std::string error;
        auto tester = SimulatedTester::create("tour", seed, &error);
        bool alarm = false, overload = false, noData = false;
        // The 170 frames cover about one tour, so all three states have to turn up in the first
        // pass, and for each seed separately.
        for (int i = 0; i < 170; ++i) {
            const ReadingRecord record = decode(tester->nextFrame());
            alarm = alarm || record.bAlarmFlag;
            overload = overload || record.strValue1 == "OL";
            noData = noData || record.strValue1 == "----";
        }
        EXPECT_TRUE(alarm && overload && noData) << "seed " << seed;
    }
}

TEST(SimulatedTester, InsulationClimbsAt500VoltsWhileTheTestRuns)
{
    std::string error;
    auto tester = SimulatedTester::create("insulation", 3, &error);
    int ramps = 0;
    // The value -1 means that no test is running. It lies below any resistance, so the first
    // reading of a ramp passes the comparison, and it lets the drop of the flag count each ramp
    // once.
    double previous = -1.0;
    for (int i = 0; i < 400; ++i) {
        const ReadingRecord record = decode(tester->nextFrame());
        EXPECT_EQ(record.strF1Value, "500");
        if (shows(record.ValData2)) {
            EXPECT_TRUE(record.ValData2.ValD1 >= 0.0 && record.ValData2.ValD1 <= 600.0) << record.ValData2.ValD1;
        }
        if (!record.bTestFlag) {
            ramps += previous >= 0.0;
            previous = -1.0;
            continue;
        }
        // Readings are brought to megaohms so that a change of unit does not look like a fall: 1.2
        // GΩ becomes 1200 and may follow 999 MΩ. A reading without a number counts as 1e9, so a
        // ramp may climb out of range but fails if a lower number comes after that.
        const double megaohms = !shows(record.ValData1) ? 1e9
                                : record.strUnit1 == "GΩ" ? record.ValData1.ValD1 * 1000.0
                                                          : record.ValData1.ValD1;
        EXPECT_GE(megaohms, previous);
        previous = megaohms;
    }
    // A ramp still running at the last frame is not counted.
    EXPECT_GE(ramps, 10);
}

TEST(SimulatedTester, LowOhmReadsWithAndWithoutZeroing)
{
    bool unzeroed = false, zeroedShort = false, zeroedReading = false;
    forEachReading("lowohm", 200, [&](const ReadingRecord& record, const auto&) {
        EXPECT_EQ(record.strUnit1, "Ω");
        if (!shows(record.ValData1))
            return;
        // The lower bound is slightly negative because a zeroed reading of a short may fall just
        // under zero.
        EXPECT_TRUE(record.ValData1.ValD1 >= -0.01 && record.ValData1.ValD1 < 200.0) << record.ValData1.ValD1;
        EXPECT_TRUE(record.ValData2.ValD1 >= 190.0 && record.ValData2.ValD1 <= 240.0) << record.ValData2.ValD1;
        unzeroed = unzeroed || (!record.bCalFlag && record.strF4Value == "");
        zeroedShort = zeroedShort || (record.bCalFlag && record.ValData1.ValD1 <= 0.01);
        // The limit of 0.04 keeps clear of the 0.01 allowed for a short, so the same reading
        // cannot satisfy both conditions.
        zeroedReading = zeroedReading || (record.bCalFlag && record.ValData1.ValD1 > 0.04 && record.strF4Value == "PIC_CLRZERO");
    });
    EXPECT_TRUE(unzeroed && zeroedShort && zeroedReading);
}

TEST(SimulatedTester, VoltageCarriesTheSupplyTripletAndAPhaseReading)
{
    bool triplet = false, phase = false;
    forEachReading("voltage", 100, [&](const ReadingRecord& record, const auto&) {
        // This comes before the early return below, so a phase reading counts even when it carries
        // no supply triplet. The phase order is delivered in the unit text.
        if (record.iSubFunc == 3 && record.ValData1.strUnitD1 != std::nullopt) {
            phase = true;
            EXPECT_EQ(record.strfunction, "VOLTAGE/PHASE,Phase");
            EXPECT_TRUE(record.strUnit1 == "1.2.3" || record.strUnit1 == "2.1.3") << *record.strUnit1;
        }
        // The marker value stands for a missing triplet and would fail the ranges that follow.
        if (record.dLn == kNoDataValue)
            return;
        triplet = true;
        EXPECT_TRUE(record.dLn >= 215.0 && record.dLn <= 245.0) << record.dLn;
        EXPECT_TRUE(record.dLpe >= 215.0 && record.dLpe <= 245.0) << record.dLpe;
        EXPECT_TRUE(record.dNpe >= 0.0 && record.dNpe <= 5.0) << record.dNpe;
        if (record.iSubFunc == 1) {
            EXPECT_EQ(record.strValue1, "< 5.0");
        }
    });
    EXPECT_TRUE(triplet && phase);
}

TEST(SimulatedTester, LoopShowsImpedanceFaultCurrentAndUl)
{
    int results = 0;
    forEachReading("loop", 100, [&](const ReadingRecord& record, const auto&) {
        EXPECT_TRUE(record.strUL == "UL:50 V" || record.strUL == "UL:25 V") << record.strUL.value_or("(absent)");
        EXPECT_TRUE(record.dLpe >= 215.0 && record.dLpe <= 245.0) << record.dLpe;
        // A "less than" reading gives only a bound, not an impedance that could be multiplied with
        // the current.
        if (!shows(record.ValData1) || !shows(record.ValData2) || record.ValData1.bLess)
            return;
        ++results;
        const double amps = record.ValData2.ValD1 * (record.strUnit2 == "KA" ? 1000.0 : 1.0);
        EXPECT_TRUE(record.strUnit2 == "A" || record.strUnit2 == "KA");
        // Fault current times impedance must give back about the mains voltage: 1.15 KA is 1150 A,
        // and with 0.2 Ω that makes 230. The margin of 40 leaves room for supply variation and
        // rounded display values.
        EXPECT_NEAR(amps * record.ValData1.ValD1, 230.0, 40.0) << "I " << amps << " Z " << record.ValData1.ValD1;
    });
    // Out of 500 readings more than 50 must reach the product check, or the early return could
    // leave it untested.
    EXPECT_GT(results, 50);
}

TEST(SimulatedTester, RcdSingleTestsCycleEveryModeWithTripTimesInMilliseconds)
{
    std::set<std::string> modes;
    forEachReading("rcd", 200, [&](const ReadingRecord& record, const auto&) {
        // The mode is noted before the early return, so it counts even if the reading has no value
        // yet.
        modes.insert(record.strfunction.value_or(""));
        if (!shows(record.ValData1))
            return;
        const std::string text = record.strValue1.value_or("");
        // Sub-function 5 reports a current, where the others report a time.
        EXPECT_EQ(record.strUnit1, record.iSubFunc == 5 ? "mA" : "mS");
        EXPECT_TRUE(record.ValData1.ValD1 > 0.0 && record.ValData1.ValD1 <= 1000.0) << text;
        if (record.iSubFunc == 1) {
            // There is no space after the sign here, unlike the "> 300" of the RCD Auto readings.
            EXPECT_TRUE(text == ">300" || text == ">500") << text;
        }
    });
    EXPECT_EQ(modes, (std::set<std::string>{"X1/2", "X1", "X2", "X5", "RAMP"}));
}

} // namespace
} // namespace norvalis
