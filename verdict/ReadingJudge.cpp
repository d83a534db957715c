/*
 * Takes a decoded reading, picks the rule by its function code and returns a verdict with value,
 * limit and rule text, or an unjudged one where no rule applies. Values are brought to the rule's
 * unit and kept apart from mere bounds, then held against a row of LimitTable, which is scaled by
 * an installation setting where the rule depends on one. RCD steps share one path, whether they
 * come from a single test or from an Auto sequence. The judge holds only its settings and judging
 * does not change them, so its calls need no order.
 */
#include "verdict/ReadingJudge.h"

#include "frame/FunctionCode.h"
#include "frame/NumberText.h"
#include "frame/RcdMode.h"
#include "verdict/LimitTable.h"
#include "verdict/ProtectiveDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

namespace {

using Result = Verdict::Result;

// How the tester qualifies a value: as read, or as a bound the true value lies beyond.
enum class Bound { Exact, Above, Below };

struct Measured {
    double value;
    Bound bound;
};

// The decoded numbers carry binary rounding (216.2 is 2162 / 10.0); a limit met to within
// this relative margin is met.
constexpr double kTolerance = 1e-9;

// The margin is relative above 1 and a flat 1e-9 below it, so 216.2 gets about 2e-7 and a limit of
// 0 still gets some. A low of minus infinity lets every finite value pass.
bool atLeast(double value, double low)
{
    return value >= low - kTolerance * std::max(1.0, std::fabs(low));
}

bool atMost(double value, double high)
{
    return value <= high + kTolerance * std::max(1.0, std::fabs(high));
}

std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string withUnit(const std::string& text, const std::string& unit)
{
    return unit.empty() ? text : text + " " + unit;
}

std::string limitText(double low, double high, const std::string& unit, int decimals)
{
    const bool hasLow = std::isfinite(low);
    const bool hasHigh = std::isfinite(high);
    if (hasLow && hasHigh)
        return withUnit(number(low, decimals) + "–" + number(high, decimals), unit);
    if (hasLow)
        return withUnit("≥ " + number(low, decimals), unit);
    if (hasHigh)
        return withUnit("≤ " + number(high, decimals), unit);
    return "";
}

// The value of a field in its rule's unit; nothing for no data or overload.
std::optional<Measured> measured(const ValueField& field, double scale = 1.0, Bound marked = Bound::Above)
{
    if (field.NoData || field.OlData)
        return std::nullopt;
    // bLess says that the value is only a bound; which side the true value lies on is the caller's
    // choice through marked, above unless told otherwise.
    return Measured{field.ValD1 * scale, field.bLess ? marked : Bound::Exact};
}

// Exact values must lie inside both ends. A bound is judged only where it settles the matter: with
// a high of 300, above 310 fails, while above 200 could lie on either side and stays NoLimit. A
// finite high is tested first, so a window is never passed on a lower bound alone.
Result judged(const Measured& m, double low, double high)
{
    switch (m.bound) {
    case Bound::Exact:
        return atLeast(m.value, low) && atMost(m.value, high) ? Result::Pass : Result::Fail;
    case Bound::Above: // the true value is above m.value
        if (std::isfinite(high))
            return atLeast(m.value, high) ? Result::Fail : Result::NoLimit;
        return atLeast(m.value, low) ? Result::Pass : Result::NoLimit;
    case Bound::Below:
        if (std::isfinite(low))
            return atMost(m.value, low) ? Result::Fail : Result::NoLimit;
        return atMost(m.value, high) ? Result::Pass : Result::NoLimit;
    }
    return Result::NoLimit;
}

struct Limit {
    double low;
    double high;
    std::string unit;
    int decimals;
};

Verdict within(const Measured& m, const Limit& limit, const std::string& rule)
{
    Verdict verdict;
    verdict.result = judged(m, limit.low, limit.high);
    if (!verdict.judged())
        return verdict; // a bound on the wrong side of the limit says nothing
    verdict.value = m.value;
    verdict.unit = limit.unit;
    verdict.limit = limitText(limit.low, limit.high, limit.unit, limit.decimals);
    verdict.rule = rule;
    return verdict;
}

Verdict withinRow(const Measured& m, LimitRow::Id id)
{
    const LimitRow& row = LimitTable::row(id);
    return within(m, {row.low, row.high, row.unit, row.decimals}, row.rule);
}

// A scaled row: its rule reads the row's first words followed by the limit.
Verdict withinScaled(const Measured& m, LimitRow::Id id, double scale, const std::string& unit, int decimals)
{
    const LimitRow& row = LimitTable::row(id);
    // An open end survives scaling only by a positive factor: infinity times zero is NaN, and a
    // negative factor would swap the ends.
    const Limit limit{row.low * scale, row.high * scale, unit, decimals};
    return within(m, limit, std::string(row.rule) + " " + limitText(limit.low, limit.high, unit, decimals));
}

// Builds the fail outright, without comparing, for a trip that never came. In overload there is no
// number to give, so value stays absent; an empty rule falls back to the row's own.
Verdict failed(const ValueField& field, LimitRow::Id id, const std::string& unit, const std::string& limit,
               const std::string& rule)
{
    Verdict verdict;
    verdict.result = Result::Fail;
    if (!field.OlData)
        verdict.value = field.ValD1;
    verdict.unit = unit;
    verdict.limit = limit;
    verdict.rule = rule.empty() ? LimitTable::row(id).rule : rule;
    return verdict;
}

bool textIs(const Text& text, const char* expected)
{
    return text && *text == expected;
}

bool delayedType(std::uint8_t type)
{
    return type == 1 || type == 3; // "AC S", "DC S"
}

// Here the usual sense is turned round: a plain time is a trip and fails, whatever its length. The
// row gives only the unit and the rule text.
Verdict noTrip(const ValueField& field)
{
    if (field.NoData)
        return {};
    const LimitRow& row = LimitTable::row(LimitRow::kRcdHalf);
    Verdict verdict;
    // A ">" time or an over-range reading: it did not trip within the test.
    const bool tripped = !field.OlData && !field.bLess;
    verdict.result = tripped ? Result::Fail : Result::Pass;
    if (!field.OlData)
        verdict.value = field.ValD1;
    verdict.unit = row.unit;
    verdict.limit = "no trip";
    verdict.rule = row.rule;
    return verdict;
}

// ×1, ×2, ×5: a trip within the window; not tripping within the test is a fail.
Verdict tripWithin(const ValueField& field, RcdMode mode, std::uint8_t type)
{
    if (field.NoData)
        return {};
    const bool delayed = delayedType(type);
    // Any mode but X1 and X2 lands on the X5 rows, so rcdTest must send only these three here.
    const LimitRow::Id id = mode == RcdMode::X1   ? (delayed ? LimitRow::kRcdX1Delayed : LimitRow::kRcdX1General)
                            : mode == RcdMode::X2 ? (delayed ? LimitRow::kRcdX2Delayed : LimitRow::kRcdX2General)
                                                  : (delayed ? LimitRow::kRcdX5Delayed : LimitRow::kRcdX5General);
    const LimitRow& row = LimitTable::row(id);
    // Caught before the window check, since judged() would leave a bound under the row's high,
    // such as above 200 against 300, without a verdict.
    if (field.OlData || field.bLess)
        return failed(field, id, row.unit, limitText(row.low, row.high, row.unit, row.decimals), "");
    return withinRow({field.ValD1, Bound::Exact}, id);
}

// The leading number of a rated-current text such as "30mA".
std::optional<double> ratedMilliamps(const Text& text)
{
    if (!text || text->empty() || !std::isdigit(static_cast<unsigned char>(text->front())))
        return std::nullopt;
    return NumberText::leading<double>(*text);
}

// The ramp row holds multiples of the rated current, so no limit exists until the rated text is
// read; from "30mA" both ends are multiplied by 30 and shown in mA.
Verdict rampTrip(const ValueField& field, const Text& ratedText)
{
    const std::optional<double> rated = ratedMilliamps(ratedText);
    if (!rated || field.NoData)
        return {};
    const LimitRow& row = LimitTable::row(LimitRow::kRcdRamp);
    const std::string limit = limitText(row.low * *rated, row.high * *rated, "mA", row.decimals);
    if (field.OlData || field.bLess)
        return failed(field, LimitRow::kRcdRamp, "mA", limit, std::string(row.rule) + " " + limit);
    return withinScaled({field.ValD1, Bound::Exact}, LimitRow::kRcdRamp, *rated, "mA", row.decimals);
}

Verdict rcdTest(const ValueField& field, RcdMode mode, std::uint8_t type, const Text& ratedText)
{
    // Types 0 to 3 are the ones judged; delayedType would otherwise treat a higher number as a
    // general type.
    if (type > 3)
        return {};
    switch (mode) {
    case RcdMode::Half:
        return noTrip(field);
    case RcdMode::X1:
    case RcdMode::X2:
    case RcdMode::X5:
        return tripWithin(field, mode, type);
    case RcdMode::Ramp:
        return rampTrip(field, ratedText);
    case RcdMode::Auto:
        break;
    }
    return {};
}

// The worst of the checks, the first judged one leading.
Verdict combined(std::vector<Verdict> checks)
{
    std::erase_if(checks, [](const Verdict& v) { return !v.judged(); });
    if (checks.empty())
        return {};
    // The first keeps its own value, limit and rule even when a later check turns the result to
    // Fail; that check stays in checks with its own figures.
    Verdict first = checks.front();
    for (std::size_t i = 1; i < checks.size(); ++i) {
        if (checks[i].result == Result::Fail)
            first.result = Result::Fail;
        first.checks.push_back(checks[i]);
    }
    return first;
}

std::string joined(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a + b;
    return a + "; " + b;
}

} // namespace

ReadingJudge::ReadingJudge(VerdictSettings settings) : settings_(std::move(settings)) {}

bool ReadingJudge::testRunning(const ReadingRecord& record)
{
    // bTest alone is enough; otherwise a test counts as running from bTestFlag until bTestRet is
    // set.
    return record.bTest || (record.bTestFlag && !record.bTestRet);
}

std::size_t ReadingJudge::autoStepsOf(const ReadingRecord& record)
{
    // The tester runs no ×5 steps at 300 to 1000 mA (Auto list indexes 2 to 5); at 10 mA, the
    // list's last entry, it does (at 50 mA), as at 30 and 100 mA.
    constexpr std::uint8_t kFirstRatingWithoutX5 = 2, kLastRatingWithoutX5 = 5;
    const bool withoutX5 = record.iSubFuncF2 >= kFirstRatingWithoutX5 && record.iSubFuncF2 <= kLastRatingWithoutX5;
    return withoutX5 ? 4 : kAutoSteps;
}

ReadingJudge::AutoSlots ReadingJudge::slotsOf(const ReadingRecord& record)
{
    // The order must match kStepModes and put each 0° slot before its 180° one, because
    // judgeAutoStep takes mode and angle from the index alone.
    return {record.x120, record.x12180, record.x10, record.x1180, record.x50, record.x5180};
}

Verdict ReadingJudge::judge(const ReadingRecord& record) const
{
    // The tester flags a whole Auto sequence as under way; its steps are judged as they come.
    if (!isFunction(record.iFunction, FunctionCode::RcdAuto) && testRunning(record))
        return {};
    switch (static_cast<FunctionCode>(record.iFunction)) {
    case FunctionCode::Earth:
        return earth(record);
    case FunctionCode::Insulation:
        return insulation(record);
    case FunctionCode::LowOhm:
        return continuity(record);
    case FunctionCode::VoltagePhase:
        return voltage(record);
    case FunctionCode::Loop:
        return loop(record);
    case FunctionCode::Rcd:
        return rcdSingle(record);
    case FunctionCode::RcdAuto:
        return judgeSequence(record, slotsOf(record));
    }
    return {};
}

Verdict ReadingJudge::judgeAutoStep(const ReadingRecord& record, std::size_t step, const ValueField& slot) const
{
    if (!slot.strValD1 || step >= kAutoSteps)
        return {}; // not filled yet
    static constexpr RcdMode kStepModes[kAutoSteps] = {RcdMode::Half, RcdMode::Half, RcdMode::X1,
                                                       RcdMode::X1,   RcdMode::X5,   RcdMode::X5};
    // The slot carries no RCD type or rating of its own; both come from the record.
    Verdict verdict = rcdTest(slot, kStepModes[step], record.iSubFuncF3, record.strF2Value);
    if (verdict.judged())
        verdict.note = step % 2 == 0 ? "0°" : "180°";
    return verdict;
}

// One failed step settles the sequence at once, while a pass waits until passed reaches the
// expected count. With six expected, three passes and a fail give Fail with a value of 3 against
// "6 steps"; three passes alone leave the whole unjudged but still carry the checks.
Verdict ReadingJudge::judgeSequence(const ReadingRecord& record, const AutoSlots& slots) const
{
    Verdict sequence;
    const std::size_t expected = autoStepsOf(record);
    std::size_t passed = 0;
    bool anyFailed = false;
    for (std::size_t step = 0; step < kAutoSteps; ++step) {
        // checks gets six entries in every case, so an index still names the same step; with four
        // expected, 4 and 5 stay unjudged whatever their slots hold.
        sequence.checks.push_back(step < expected ? judgeAutoStep(record, step, slots[step]) : Verdict{});
        passed += sequence.checks.back().result == Result::Pass;
        anyFailed = anyFailed || sequence.checks.back().result == Result::Fail;
    }
    if (!anyFailed && passed < expected)
        return sequence;
    sequence.result = anyFailed ? Result::Fail : Result::Pass;
    sequence.value = static_cast<double>(passed);
    sequence.unit = "steps";
    sequence.limit = std::to_string(expected) + " steps";
    sequence.rule = expected == kAutoSteps ? "RCD Auto: all six steps pass" : "RCD Auto: all four steps pass";
    return sequence;
}

Verdict ReadingJudge::insulation(const ReadingRecord& record) const
{
    // Indexed by iSubFunc. Entry 0 only fills the place, as iSubFunc 0 is answered before the
    // lookup.
    static constexpr LimitRow::Id kByVoltage[] = {LimitRow::kCount, LimitRow::kInsulation250,
                                                  LimitRow::kInsulation500, LimitRow::kInsulation1000};
    // The tester's own reference is its user's pass level, shown beside the rule.
    const std::string reference =
        record.strF4Value && !record.strF4Value->empty() ? "Reference " + record.strF4Value.str() : "";
    Verdict verdict;
    // The limits are in MΩ, so 2.5 GΩ is judged as 2500.
    const std::optional<Measured> m = measured(record.ValData1, textIs(record.ValData1.strUnitD1, "GΩ") ? 1000.0 : 1.0);
    if (record.iSubFunc == 0)
        verdict.note = "no rule at 125 V";
    else if (m && record.iSubFunc < std::size(kByVoltage))
        verdict = withinRow(*m, kByVoltage[record.iSubFunc]);
    // Joined last because withinRow replaces the whole verdict; the reference is shown even if
    // nothing was judged.
    verdict.note = joined(verdict.note, reference);
    return verdict;
}

Verdict ReadingJudge::rcdSingle(const ReadingRecord& record) const
{
    // The number is checked before the cast, so a value past Ramp never reaches rcdTest.
    if (isRcdMode(record.iSubFunc, RcdMode::Auto) || record.iSubFunc > static_cast<std::uint8_t>(RcdMode::Ramp))
        return {};
    return rcdTest(record.ValData1, static_cast<RcdMode>(record.iSubFunc), record.iSubFuncF3, record.strF2Value);
}

Verdict ReadingJudge::earth(const ReadingRecord& record) const
{
    const std::optional<Measured> m = measured(record.ValData1);
    // Written as !(x > 0) so that NaN is refused along with zero and negatives, before the
    // division below.
    if (!m || !(settings_.rcdRatedCurrent > 0))
        return {};
    const LimitRow& touch = LimitTable::row(LimitRow::kEarthTouchVoltage);
    // Volts over amps: 30 mA is 0.03 A, so a touch limit of 50 V would allow about 1667 Ω. A
    // smaller rated current allows a higher resistance.
    const double maximum = touch.high / (settings_.rcdRatedCurrent / 1000.0);
    Verdict verdict = within(*m, {-LimitRow::kOpen, maximum, "Ω", 1},
                             std::string(touch.rule) + " at " + number(settings_.rcdRatedCurrent, 0) + " mA");
    // The stability limit only adds a note; it never changes the result.
    if (verdict.judged() && !atMost(m->value, LimitTable::row(LimitRow::kEarthStability).high))
        verdict.note = "may not be stable";
    return verdict;
}

Verdict ReadingJudge::loop(const ReadingRecord& record) const
{
    std::vector<Verdict> checks;
    const std::optional<ProtectiveDevice>& device = settings_.protectiveDevice.device();
    const ValueField& zs = record.ValData1;
    const bool ohms = textIs(zs.strUnitD1, "Ω") || textIs(zs.strUnitD1, "mΩ");
    if (device && record.iSubFunc == 0 && ohms) {
        const std::optional<Measured> m = measured(zs, textIs(zs.strUnitD1, "mΩ") ? 0.001 : 1.0);
        const double tabulated = device->maximumZs();
        // The tabulated figure is multiplied by the ambient factor. The rule text below states 80
        // % in fixed words, so it has to be kept in step with that row.
        const double limit = tabulated * LimitTable::row(LimitRow::kZsAmbient).high;
        const std::string name = std::string(1, device->curve()) + std::to_string(device->rating());
        if (m)
            checks.push_back(within(*m, {-LimitRow::kOpen, limit, "Ω", 2},
                                    "Zs ≤ " + number(limit, 2) + " Ω (" + name + ", 80 % of " +
                                        number(tabulated, 2) + " Ω)"));
    }
    const ValueField& pfc = record.ValData2;
    const bool amps = textIs(pfc.strUnitD1, "A") || textIs(pfc.strUnitD1, "KA");
    // The fault current is checked independently of the device, so either check can stand alone.
    // It is compared in kA: 980 A becomes 0.98.
    if (settings_.breakingCapacity && *settings_.breakingCapacity > 0 && amps) {
        const std::optional<Measured> m = measured(pfc, textIs(pfc.strUnitD1, "A") ? 0.001 : 1.0);
        if (m)
            checks.push_back(withinScaled(*m, LimitRow::kBreakingCapacity, *settings_.breakingCapacity, "kA", 1));
    }
    Verdict verdict = combined(std::move(checks));
    // Added even when no check was judged, so a device text that was not understood is seen beside
    // the reading.
    verdict.note = joined(verdict.note, settings_.protectiveDevice.problem());
    return verdict;
}

Verdict ReadingJudge::voltage(const ReadingRecord& record) const
{
    static constexpr const char* kModes[] = {"L-PE", "N-PE", "L-N", "Phase"};
    Verdict verdict;
    // In mode 3 the unit field carries the phase text, so it goes into the note and no number is
    // judged.
    if (record.iSubFunc == 3) {
        if (record.ValData1.strUnitD1 && !record.ValData1.NoData)
            verdict.note = "phase " + record.ValData1.strUnitD1.str();
        return verdict;
    }
    if ((record.iSubFunc != 0 && record.iSubFunc != 2) || !textIs(record.ValData1.strUnitD1, "V"))
        return verdict; // N-PE has no rule
    // Here the mark means below: against a finite low, a bound at or under it fails and a higher
    // one leaves the question open.
    const std::optional<Measured> m = measured(record.ValData1, 1.0, Bound::Below);
    if (!m)
        return verdict;
    const LimitRow& row = LimitTable::row(LimitRow::kSupplyVoltage);
    return within(*m, {row.low, row.high, row.unit, row.decimals},
                  std::string("U ") + kModes[record.iSubFunc] + " " + row.rule);
}

Verdict ReadingJudge::continuity(const ReadingRecord& record) const
{
    const std::optional<Measured> m = measured(record.ValData1);
    // With no maximum set, or one not above zero, there is no limit to hold the reading against.
    if (!m || !settings_.continuityMax || !(*settings_.continuityMax > 0))
        return {};
    return withinScaled(*m, LimitRow::kContinuity, *settings_.continuityMax, "Ω", 2);
}

} // namespace norvalis
