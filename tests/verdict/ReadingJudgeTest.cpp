// Verdicts at each limit's boundary, from real frames decoded as the link decodes them.
#include "tests/frame/Decode.h"
#include "tests/verdict/Frames.h"
#include "verdict/ReadingJudge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using test::Decode;
using test::Frames;
using Result = Verdict::Result;

constexpr Result kPass = Result::Pass;
constexpr Result kFail = Result::Fail;
constexpr Result kNone = Result::NoLimit;

// Results are compared by name, so a failed expectation prints words instead of enum numbers.
const char* name(Result result)
{
    return result == kNone ? "no limit" : Verdict::resultName(result);
}

// The text may be one that does not read, such as "B99"; the other settings keep their defaults.
VerdictSettings device(const char* text)
{
    VerdictSettings settings;
    settings.protectiveDevice = ProtectiveDeviceSetting(text);
    return settings;
}

VerdictSettings capacity(double kiloamps)
{
    VerdictSettings settings;
    settings.breakingCapacity = kiloamps;
    return settings;
}

VerdictSettings continuityMax(double ohms)
{
    VerdictSettings settings;
    settings.continuityMax = ohms;
    return settings;
}

// The defaults on the last two fields let a row stop after the expected result. A null rule means
// that the rule's wording is not compared, not that the verdict must have none.
struct Case {
    const char* name;
    FrameParts frame;
    Result expected;
    const char* rule = nullptr; // checked when given
    VerdictSettings settings = {};
};

// Takes the parts by value, so the change works on a copy and the result can stand directly in a
// table row.
FrameParts with(FrameParts parts, const std::function<void(FrameParts&)>& change)
{
    change(parts);
    return parts;
}

// Judges every case with a judge of its own, so settings never carry over from one row to the
// next. Besides the expected result, it checks the verdict's form: a judged one must state its
// limit, and one without a limit must carry neither rule nor value. A kNone row therefore also
// proves that nothing is left over from a rule that did not apply.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const Verdict verdict = ReadingJudge(c.settings).judge(Decode::frame(c.frame));
        EXPECT_EQ(name(verdict.result), std::string(name(c.expected))) << c.name;
        if (c.rule) {
            EXPECT_EQ(verdict.rule, c.rule) << c.name;
        }
        if (verdict.judged()) {
            EXPECT_FALSE(verdict.limit.empty()) << c.name;
        } else {
            EXPECT_TRUE(verdict.rule.empty() && !verdict.value) << c.name;
        }
    }
}

// Each limit is tried one digit below and exactly on it, where it must pass: raw 49 with two
// decimals is 0.49 MΩ and fails, 50 is 0.50 MΩ and passes. The GΩ row shows why the unit must be
// converted first: 0.999 taken as MΩ would fail against 1.0, but it is 999 MΩ. The overload and
// no-data rows hold 999, which would pass if the flags were ignored.
TEST(ReadingJudge, InsulationByTestVoltage)
{
    expectCases({
        {"0.49 MΩ at 250 V", Frames::insulation(1, 49, 2), kFail, "IR ≥ 0.5 MΩ at 250 V"},
        {"0.50 MΩ at 250 V", Frames::insulation(1, 50, 2), kPass, "IR ≥ 0.5 MΩ at 250 V"},
        {"0.99 MΩ at 500 V", Frames::insulation(2, 99, 2), kFail, "IR ≥ 1.0 MΩ at 500 V"},
        {"1.00 MΩ at 500 V", Frames::insulation(2, 100, 2), kPass},
        {"0.999 GΩ at 1000 V is 999 MΩ", Frames::insulation(3, 999, 3, 3), kPass, "IR ≥ 1.0 MΩ at 1000 V"},
        {"0.9 MΩ at 1000 V", Frames::insulation(3, 9, 1), kFail},
        {"125 V has no rule", Frames::insulation(0, 1, 2), kNone},
        {"overload", with(Frames::insulation(2, 999, 0), [](FrameParts& s) { Frames::overload(s, 1); }), kNone},
        {"no data", with(Frames::insulation(2, 999, 0), [](FrameParts& s) { Frames::noData(s, 1); }), kNone},
        {"still testing", with(Frames::insulation(2, 1, 2), [](FrameParts& s) {
             // The reading is 0.01 MΩ, which would fail at 500 V, so kNone shows that an
             // unfinished test is not judged on its passing values.
             s.settings[4] = 1;
             s.testState = 0;
         }), kNone},
    });
}

// The reference comes from settings[3], which Frames::insulation() sets to 2. At 125 V, where no
// rule applies, the reason comes first and the reference follows after a semicolon.
TEST(ReadingJudge, InsulationShowsTheTestersReferenceBesideTheRule)
{
    const ReadingJudge judge;
    EXPECT_EQ(judge.judge(Decode::frame(Frames::insulation(2, 50, 2))).note, "Reference 0.5MΩ");
    EXPECT_EQ(judge.judge(Decode::frame(Frames::insulation(0, 50, 2))).note, "no rule at 125 V; Reference 0.5MΩ");
}

// A reading flagged as a bound means "more than": 300 with the flag is a time beyond 300 ms. It
// fails at ×1, although a plain 300 passes, and passes at ×½, where not tripping is the aim.
// Overload is treated the same way, so both flags must be looked at before the number is compared.
// The delayed types also have a lower limit: 129 ms fails at ×1 and 130 ms passes.
TEST(ReadingJudge, RcdTripTimes)
{
    // Modes start at 1 and types at 0, as Frames::rcd() takes them. Types 1 and 3 are both
    // delayed, so both get the (S) rule; type 4 lies past the last known type and gets no verdict.
    constexpr std::uint8_t kHalf = 1, kX1 = 2, kX2 = 3, kX5 = 4, kGeneral = 0, kDelayed = 1, kDcDelayed = 3;
    expectCases({
        {"×1 general 300 ms", Frames::rcd(kX1, kGeneral, 300), kPass, "RCD ×1 ≤ 300 ms"},
        {"×1 general 301 ms", Frames::rcd(kX1, kGeneral, 301), kFail, "RCD ×1 ≤ 300 ms"},
        {"×1 delayed 129 ms", Frames::rcd(kX1, kDelayed, 129), kFail, "RCD ×1 130–500 ms (S)"},
        {"×1 delayed 130 ms", Frames::rcd(kX1, kDelayed, 130), kPass},
        {"×1 DC delayed 500 ms", Frames::rcd(kX1, kDcDelayed, 500), kPass, "RCD ×1 130–500 ms (S)"},
        {"×1 delayed 501 ms", Frames::rcd(kX1, kDelayed, 501), kFail},
        {"×1 did not trip within the test", Frames::rcd(kX1, kGeneral, 300, false, true), kFail},
        {"×1 over range", with(Frames::rcd(kX1, kGeneral, 0), [](FrameParts& s) { Frames::overload(s, 1); }),
         kFail},
        {"×2 general 150 ms", Frames::rcd(kX2, kGeneral, 150), kPass, "RCD ×2 ≤ 150 ms"},
        {"×2 general 151 ms", Frames::rcd(kX2, kGeneral, 151), kFail},
        {"×2 delayed 59 ms", Frames::rcd(kX2, kDelayed, 59), kFail, "RCD ×2 60–200 ms (S)"},
        {"×5 general 40.0 ms", Frames::rcd(kX5, kGeneral, 400, true), kPass, "RCD ×5 ≤ 40 ms"},
        {"×5 general 40.1 ms", Frames::rcd(kX5, kGeneral, 401, true), kFail},
        {"×5 delayed 49 ms", Frames::rcd(kX5, kDelayed, 49), kFail, "RCD ×5 50–150 ms (S)"},
        {"×5 delayed 150 ms", Frames::rcd(kX5, kDelayed, 150), kPass},
        {"×½ tripped", Frames::rcd(kHalf, kGeneral, 18), kFail, "RCD ×½ no trip"},
        {"×½ not tripped within the test", Frames::rcd(kHalf, kGeneral, 300, false, true), kPass},
        {"×½ over range", with(Frames::rcd(kHalf, kGeneral, 0), [](FrameParts& s) { Frames::overload(s, 1); }),
         kPass},
        {"no reading yet", with(Frames::rcd(kX1, kGeneral, 0), [](FrameParts& s) { Frames::noData(s, 1); }),
         kNone},
        {"trip under way", with(Frames::rcd(kX1, kGeneral, 20), [](FrameParts& s) { s.testState = 0x02; }),
         kNone},
        {"unknown type", Frames::rcd(kX1, 4, 20), kNone},
    });
}

TEST(ReadingJudge, RcdRampTripCurrentAgainstTheRatedCurrent)
{
    constexpr std::uint8_t kRamp = 5, k30mA = 0, k100mA = 1;
    expectCases({
        {"49 % of 30 mA", Frames::rcd(kRamp, 0, 147, true, false, k30mA), kFail, "RCD RAMP 15.0–30.0 mA"},
        {"50 % of 30 mA", Frames::rcd(kRamp, 0, 150, true, false, k30mA), kPass},
        {"100 % of 30 mA", Frames::rcd(kRamp, 0, 300, true, false, k30mA), kPass},
        {"101 % of 100 mA", Frames::rcd(kRamp, 0, 101, false, false, k100mA), kFail, "RCD RAMP 50.0–100.0 mA"},
        {"did not trip", Frames::rcd(kRamp, 0, 300, true, true, k30mA), kFail},
    });
}

// The touch voltage is resistance times rated current, with 30 mA as the default: 1666 Ω × 0.030 A
// = 49.98 V passes and 1667 Ω gives 50.01 V. At 100 mA, 500 Ω gives exactly 50 V and still passes.
// An over-range reading gets no verdict here, unlike an RCD time.
TEST(ReadingJudge, EarthElectrodeAgainstTheRcdsRatedCurrent)
{
    VerdictSettings hundred;
    hundred.rcdRatedCurrent = 100;
    expectCases({
        {"1666 Ω at 30 mA", Frames::earth(1666, 0), kPass, "RA × IΔn ≤ 50 V at 30 mA"},
        {"1667 Ω at 30 mA", Frames::earth(1667, 0), kFail},
        {"500 Ω at 100 mA", Frames::earth(500, 0), kPass, "RA × IΔn ≤ 50 V at 100 mA", hundred},
        {"501 Ω at 100 mA", Frames::earth(501, 0), kFail, nullptr, hundred},
        {"over range", with(Frames::earth(0, 0), [](FrameParts& s) { Frames::overload(s, 1); }), kNone},
    });
    const ReadingJudge judge;
    // Raw 2000 with one decimal is 200.0 Ω, still within the stability limit; 200.1 Ω adds the
    // note. The note is separate from the 50 V rule, which 200.1 Ω at 30 mA meets easily with
    // about 6 V.
    EXPECT_EQ(judge.judge(Decode::frame(Frames::earth(2000, 1))).note, "");
    EXPECT_EQ(judge.judge(Decode::frame(Frames::earth(2001, 1))).note, "may not be stable");
}

// The limit is 80 % of the device's maximum Zs. For B32 that is 0.8 × 43.7 / 32 = 1.0925 Ω, shown
// as 1.09, so 1.09 passes and 1.10 fails. C16 comes to the same figure because 10 × 16 equals 5 ×
// 32. For D6 it is 0.8 × 10.925 / 6 = 1.4567 Ω, between the 1.45 and 1.46 of the rows. A device
// that does not read gives no limit rather than a failure.
TEST(ReadingJudge, LoopImpedanceAgainstTheProtectiveDevice)
{
    const VerdictSettings b32 = device("B32");
    expectCases({
        {"B32 at the 80 % limit", Frames::loop(0, 109, 2), kPass, "Zs ≤ 1.09 Ω (B32, 80 % of 1.37 Ω)", b32},
        {"B32 just over", Frames::loop(0, 110, 2), kFail, nullptr, b32},
        {"C16 at 80 % of 1.37 Ω", Frames::loop(0, 109, 2), kPass, "Zs ≤ 1.09 Ω (C16, 80 % of 1.37 Ω)",
         device("c16")},
        {"D6 1.45 Ω", Frames::loop(0, 145, 2), kPass, nullptr, device("D6")},
        {"D6 1.46 Ω", Frames::loop(0, 146, 2), kFail, nullptr, device("D6")},
        {"no device set", Frames::loop(0, 500, 2), kNone},
        {"a device the judge cannot read", Frames::loop(0, 500, 2), kNone, nullptr, device("B99")},
        {"L-N loop has no Zs rule", Frames::loop(1, 500, 2), kNone, nullptr, b32},
        {"above the range", with(Frames::loop(0, 199, 2), [](FrameParts& s) { s.values[0].status |= 0x80; }),
         kFail, nullptr, b32},
    });
}

// The capacity itself still passes: 6.0 kA at 6 kA. On an L-N loop there is no Zs rule, so the
// fault current supplies the verdict's rule; on L-PE with a device set, Zs supplies it and the
// current goes into the checks.
TEST(ReadingJudge, FaultCurrentAgainstTheBreakingCapacity)
{
    VerdictSettings both = device("B32");
    both.breakingCapacity = 6;
    expectCases({
        {"6.0 kA at 6 kA", Frames::loop(1, 5, 2, 60, 1), kPass, "PFC ≤ 6.0 kA", capacity(6)},
        {"6.1 kA at 6 kA", Frames::loop(1, 5, 2, 61, 1), kFail, nullptr, capacity(6)},
        {"Zs passes, current fails", Frames::loop(0, 5, 2, 61, 1), kFail, "Zs ≤ 1.09 Ω (B32, 80 % of 1.37 Ω)",
         both},
    });
    // Zs of 0.05 Ω passes while 6.1 kA exceeds 6 kA. The verdict keeps the Zs rule but turns to
    // fail, so the cause must be looked for in the checks.
    const Verdict verdict = ReadingJudge(both).judge(Decode::frame(Frames::loop(0, 5, 2, 61, 1)));
    ASSERT_EQ(verdict.checks.size(), 1u);
    EXPECT_EQ(verdict.checks[0].result, kFail);
    // An exact comparison: raw 61 with one decimal must decode to the same double as the literal
    // 6.1.
    EXPECT_EQ(verdict.checks[0].value, 6.1);
}

// 230 V × 0.94 = 216.2 V and 230 V × 1.10 = 253.0 V, and both ends pass. Unit code 0 marks a
// reading as "<", so "< 5.0 V" fails as too low. The N-PE row reads 230.0 V, which would pass
// under the L-N limits, to show that its mode has no rule.
TEST(ReadingJudge, SupplyVoltage)
{
    constexpr std::uint8_t kLinePe = 0, kNeutralPe = 1, kLineNeutral = 2, kPhase = 3;
    expectCases({
        {"216.1 V L-PE", Frames::voltage(kLinePe, 2161, 1), kFail, "U L-PE 230 V +10 % / −6 %"},
        {"216.2 V L-PE", Frames::voltage(kLinePe, 2162, 1), kPass},
        {"253.0 V L-N", Frames::voltage(kLineNeutral, 2530, 1), kPass, "U L-N 230 V +10 % / −6 %"},
        {"253.1 V L-N", Frames::voltage(kLineNeutral, 2531, 1), kFail},
        {"below 5 V", Frames::voltage(kLineNeutral, 50, 1, 0), kFail},
        {"N-PE has no rule", Frames::voltage(kNeutralPe, 2300, 1), kNone},
        {"phase rotation", Frames::voltage(kPhase, 0, 0, 3), kNone},
    });
    const Verdict phase = ReadingJudge().judge(Decode::frame(Frames::voltage(kPhase, 0, 0, 3)));
    EXPECT_EQ(phase.note, "phase 1.2.3");
    const Verdict low = ReadingJudge().judge(Decode::frame(Frames::voltage(kLinePe, 2161, 1)));
    EXPECT_EQ(low.limit, "216.2–253.0 V");
    EXPECT_EQ(low.value, 216.1);
}

// The limit is the setting itself, so without one even 0.05 Ω gets no verdict. Open leads set the
// overload flag and stay without a verdict although a limit is set.
TEST(ReadingJudge, ContinuityOnlyWithALimitSet)
{
    expectCases({
        {"no limit set", Frames::lowOhm(5, 2), kNone},
        {"0.50 Ω at 0.5", Frames::lowOhm(50, 2), kPass, "R ≤ 0.50 Ω", continuityMax(0.5)},
        {"0.51 Ω at 0.5", Frames::lowOhm(51, 2), kFail, nullptr, continuityMax(0.5)},
        {"open leads", with(Frames::lowOhm(0, 2), [](FrameParts& s) { Frames::overload(s, 1); }), kNone, nullptr,
         continuityMax(0.5)},
    });
}

// A device is set, yet the verdict must equal a default one in every compared field: settings
// alone leave no trace.
TEST(ReadingJudge, FrameThatFailsValidationHasNoVerdict)
{
    const Verdict verdict = ReadingJudge(device("B32")).judge(Decode::text("00"));
    EXPECT_EQ(verdict, Verdict{});
}

// The six steps of an Auto sequence, the slots filled as the decoder fills them frame by frame.
struct Sequence {
    std::uint8_t type;
    std::array<std::uint16_t, 6> times; // ms; 0 for a ×½ step that did not trip
    // How many steps are fed in; the slots after them stay empty.
    int steps = 6;
    // Index of the rated current, not milliamps: the cases use 2 for 300 mA, 5 for 1000 mA and 6
    // for 10 mA.
    std::uint8_t rated = 0;
};

// Builds and decodes one frame per step and collects that step's slot, then judges the last
// reading together with all slots gathered so far. At least one step is needed for there to be a
// last reading, and no more than six fit.
Verdict judgeSequence(const Sequence& sequence)
{
    // The codes skip 4 and 5: the two ×5 steps are sent as 6 and 7 but belong in slots 4 and 5.
    // The loop index is the slot, the table entry is what the frame carries.
    static constexpr unsigned kStepCodes[6] = {0, 1, 2, 3, 6, 7};
    ReadingJudge::AutoSlots slots{};
    ReadingRecord last;
    for (int i = 0; i < sequence.steps; ++i) {
        // In the two ×½ steps a time of 0 means no trip and is sent as 300 with the bound flag,
        // which passes. In later steps 0 would be sent as a real time of 0 ms, so unused steps are
        // cut off with the step count instead.
        const bool half = i < 2;
        const bool tripped = sequence.times[i] != 0;
        last = Decode::frame(Frames::rcdAuto(sequence.type, kStepCodes[i], half && !tripped ? 300 : sequence.times[i],
                                             half && !tripped, sequence.rated));
        slots[i] = ReadingJudge::slotsOf(last)[i];
    }
    return ReadingJudge().judgeSequence(last, slots);
}

// One failed step fails the sequence, but a pass needs every step that the rated current calls
// for. Five good steps out of six therefore give no verdict yet. At 300 mA and 1000 mA the
// sequence is complete after four steps, while the same four readings at 10 mA still wait for the
// ×5 steps.
TEST(ReadingJudge, RcdAutoJudgesEachStepAndTheSequence)
{
    struct SequenceCase {
        const char* name;
        Sequence sequence;
        Result expected;
        std::vector<Result> steps;
    };
    const std::vector<SequenceCase> cases = {
        {"general, all pass", {0, {0, 0, 28, 31, 12, 14}}, kPass, {kPass, kPass, kPass, kPass, kPass, kPass}},
        {"general, ×½ tripped at 180°", {0, {0, 25, 28, 31, 12, 14}}, kFail,
         {kPass, kFail, kPass, kPass, kPass, kPass}},
        {"general, ×5 too slow", {0, {0, 0, 28, 31, 41, 14}}, kFail, {kPass, kPass, kPass, kPass, kFail, kPass}},
        {"delayed, ×1 too fast", {1, {0, 0, 129, 200, 60, 70}}, kFail, {kPass, kPass, kFail, kPass, kPass, kPass}},
        {"five of six so far", {0, {0, 0, 28, 31, 12, 14}, 5}, kNone, {kPass, kPass, kPass, kPass, kPass, kNone}},
        {"300 mA runs no ×5 steps", {0, {0, 0, 28, 31, 0, 0}, 4, 2}, kPass, {kPass, kPass, kPass, kPass, kNone, kNone}},
        {"1000 mA runs no ×5 steps", {0, {0, 0, 28, 31, 0, 0}, 4, 5}, kPass, {kPass, kPass, kPass, kPass, kNone, kNone}},
        {"10 mA waits for its ×5 steps", {0, {0, 0, 28, 31, 0, 0}, 4, 6}, kNone, {kPass, kPass, kPass, kPass, kNone, kNone}},
        {"10 mA judges its ×5 steps", {0, {0, 0, 28, 31, 12, 14}, 6, 6}, kPass, {kPass, kPass, kPass, kPass, kPass, kPass}},
        {"10 mA, ×5 too slow", {0, {0, 0, 28, 31, 12, 41}, 6, 6}, kFail, {kPass, kPass, kPass, kPass, kPass, kFail}},
    };
    for (const SequenceCase& c : cases) {
        const Verdict verdict = judgeSequence(c.sequence);
        EXPECT_EQ(name(verdict.result), std::string(name(c.expected))) << c.name;
        // Six checks are present even when fewer steps ran, with the missing ones unjudged. The
        // assertion also guards the indexing below.
        ASSERT_EQ(verdict.checks.size(), 6u) << c.name;
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(name(verdict.checks[i].result), std::string(name(c.steps[i]))) << c.name << ", step " << i;
    }
    // The passing sequence has a summary as its rule, while each check keeps its own. Check 3 is
    // the second ×1 step, hence the 180° note.
    const Verdict all = judgeSequence({0, {0, 0, 28, 31, 12, 14}});
    EXPECT_EQ(all.rule, "RCD Auto: all six steps pass");
    EXPECT_EQ(all.checks[3].rule, "RCD ×1 ≤ 300 ms");
    EXPECT_EQ(all.checks[3].note, "180°");
}

// Step code 6 must land in check 4, and 41 ms is over the 40 ms limit. The other steps have no
// reading, yet the verdict is already a fail: a failure does not wait for the rest as a pass does.
TEST(ReadingJudge, RcdAutoFrameAloneJudgesItsOwnStep)
{
    const Verdict verdict = ReadingJudge().judge(Decode::frame(Frames::rcdAuto(0, 6, 41)));
    EXPECT_EQ(verdict.result, kFail) << "one failed step fails the sequence";
    ASSERT_EQ(verdict.checks.size(), 6u);
    EXPECT_EQ(verdict.checks[4].rule, "RCD ×5 ≤ 40 ms");
    EXPECT_EQ(verdict.checks[4].value, 41.0);
    EXPECT_FALSE(verdict.checks[0].judged());
}

} // namespace
} // namespace norvalis
