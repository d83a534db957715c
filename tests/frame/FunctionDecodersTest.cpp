// Per-function flags, codes, units, signs, voltages and parameter texts.
#include "frame/FrameBuilder.h"
#include "tests/frame/Decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using test::Decode;
using Flag = std::uint8_t ReadingRecord::*;

// Ties a flag's name to its member pointer, so that one loop can check the flags and a failure can
// say which one was wrong.
struct NamedFlag {
    const char* name;
    Flag member;
};
// Expected sets must spell the names as they stand here, because expectFlags looks up these names
// and no others. bHighFlag is in no expected set, so each case requires it to stay 0.
const NamedFlag kFlags[] = {
    {"bWarnFlag", &ReadingRecord::bWarnFlag}, {"bCalFlag", &ReadingRecord::bCalFlag},
    {"bBeepFlag", &ReadingRecord::bBeepFlag}, {"bHoldFlag", &ReadingRecord::bHoldFlag},
    {"bLockFlag", &ReadingRecord::bLockFlag}, {"bAlarmFlag", &ReadingRecord::bAlarmFlag},
    {"bHighFlag", &ReadingRecord::bHighFlag}, {"bTestFlag", &ReadingRecord::bTestFlag},
    {"bTestRet", &ReadingRecord::bTestRet},   {"bTest", &ReadingRecord::bTest},
};

// One input set alone, and the flags it must set (all others 0).
struct FlagCase {
    std::string input;
    std::function<void(FrameParts&)> set;
    std::set<std::string> expected;
};

// Assigns the whole byte and does not OR into it, so the other indicator bits are 0: bit 7 gives
// exactly 0x80. That is what lets a case blame a single bit.
std::function<void(FrameParts&)> indicatorBit(int bit)
{
    return [bit](FrameParts& s) { s.indicator = static_cast<std::uint8_t>(1 << bit); };
}
std::function<void(FrameParts&)> testStateBit(int bit)
{
    return [bit](FrameParts& s) { s.testState = static_cast<std::uint8_t>(1 << bit); };
}
// The byte number is the position used in the case labels, B3 to B7, while settings counts from 0:
// byte 6 writes settings[3]. Values outside 3 to 7 would index past the five settings.
std::function<void(FrameParts&)> setting(int byte, std::uint8_t value)
{
    return [byte, value](FrameParts& s) { s.settings[byte - 3] = value; };
}

FlagCase ind(int bit, std::set<std::string> expected)
{
    return {"IND bit " + std::to_string(bit), indicatorBit(bit), std::move(expected)};
}
FlagCase tst(int bit, std::set<std::string> expected)
{
    return {"TST bit " + std::to_string(bit), testStateBit(bit), std::move(expected)};
}
FlagCase byteIs(int byte, std::uint8_t value, std::set<std::string> expected)
{
    return {"B" + std::to_string(byte) + " = " + std::to_string(value), setting(byte, value), std::move(expected)};
}

// Decodes one frame per case and checks the whole flag table against it, so a case fails both when
// its own flag is missing and when an unrelated one comes on. A case with an empty set proves that
// its input has no influence on the flags.
void expectFlags(char function, const std::vector<FlagCase>& cases)
{
    for (const FlagCase& c : cases) {
        FrameParts parts = Decode::parts(function);
        parts.settings[0] = 2; // a mode with every list filled (RCD X1), never Auto
        // Runs after the mode is set, so a case that writes B3 would replace the mode chosen
        // above.
        c.set(parts);
        const ReadingRecord r = Decode::frame(parts);
        // The .* operator binds less tightly than the dot, so r.*flag.member reads flag.member
        // first and then applies that pointer to r.
        for (const NamedFlag& flag : kFlags)
            EXPECT_EQ(r.*flag.member, c.expected.count(flag.name) ? 1 : 0)
                << "function " << function << ", " << c.input << ": " << flag.name;
    }
}

// The bits and bytes common to every function.
std::vector<FlagCase> commonCases()
{
    return {ind(1, {"bHoldFlag"}), tst(0, {"bAlarmFlag"}), tst(2, {"bTestRet"}), ind(2, {}), ind(4, {})};
}

std::vector<FlagCase> with(std::vector<FlagCase> cases)
{
    // The loop keeps the temporary vector alive until it ends, and its elements are not const, so
    // they can be moved out.
    for (FlagCase& c : commonCases())
        cases.push_back(std::move(c));
    return cases;
}

// Earth compares B6 and B7 with 0x31, the character '1'; the plain number 1 must leave both flags
// clear. Beep and lock come from indicator bits 3 and 6, so B4 and B5 are shown to do nothing.
TEST(DecoderFlags, Earth)
{
    expectFlags('1', with({ind(7, {"bWarnFlag"}), byteIs(6, 0x31, {"bCalFlag"}), byteIs(6, 1, {}),
                           ind(3, {"bBeepFlag"}), byteIs(4, 1, {}), ind(6, {"bLockFlag"}), byteIs(5, 1, {}),
                           byteIs(7, 0x31, {"bTestFlag"}), byteIs(7, 1, {}), ind(5, {}), tst(1, {})}));
}

// Here the setting bytes hold plain numbers, the reverse of earth: B7 = 1 sets the test flag and
// 0x31 does not. Beep needs B4 to be exactly 1, as 2 leaves it clear. Lock comes from B5, and
// calibration from indicator bit 5, not from B6.
TEST(DecoderFlags, Insulation)
{
    expectFlags('2', with({ind(7, {"bWarnFlag"}), ind(5, {"bCalFlag"}), byteIs(6, 1, {}), byteIs(4, 1, {"bBeepFlag"}),
                           byteIs(4, 2, {}), ind(3, {}), byteIs(5, 1, {"bLockFlag"}), ind(6, {}),
                           byteIs(7, 1, {"bTestFlag"}), byteIs(7, 0x31, {}), tst(1, {})}));
}

// These two functions share one set of rules: calibration, beep and test come from B6, B4 and B7
// holding the number 1, while lock comes from indicator bit 6 and not from B5.
TEST(DecoderFlags, LowOhmAndVoltagePhase)
{
    for (const char function : {'3', '4'})
        expectFlags(function, with({ind(7, {"bWarnFlag"}), byteIs(6, 1, {"bCalFlag"}), byteIs(6, 0x31, {}), ind(5, {}),
                                    byteIs(4, 1, {"bBeepFlag"}), ind(3, {}), ind(6, {"bLockFlag"}), byteIs(5, 1, {}),
                                    byteIs(7, 1, {"bTestFlag"}), byteIs(7, 0x31, {}), tst(1, {})}));
}

// Indicator bit 7 raises warning and beep together, and B4 has no say in the beep.
TEST(DecoderFlags, LoopPfc)
{
    expectFlags('5', with({ind(7, {"bWarnFlag", "bBeepFlag"}), byteIs(6, 1, {"bCalFlag"}), ind(5, {}),
                           byteIs(4, 1, {}), ind(6, {"bLockFlag"}), byteIs(5, 1, {}), byteIs(7, 1, {"bTestFlag"}),
                           tst(1, {})}));
}

// The only function here in which test state bit 1 sets bTest. It shares the combined warning and
// beep with loop, but takes calibration from indicator bit 5, as insulation does.
TEST(DecoderFlags, Rcd)
{
    expectFlags('6', with({ind(7, {"bWarnFlag", "bBeepFlag"}), ind(5, {"bCalFlag"}), byteIs(6, 1, {}),
                           byteIs(4, 1, {}), ind(6, {"bLockFlag"}), byteIs(5, 1, {}), byteIs(7, 1, {"bTestFlag"}),
                           tst(1, {"bTest"})}));
}

TEST(DecoderCodes, SettingBytesFeedTheFunctionsCodes)
{
    const struct {
        char function;
        std::array<std::uint8_t, 4> codes; // iSubFunc, iSubFuncF2, iSubFuncF3, iSubFuncF4
    } cases[] = {
        {'1', {0, 0, 0, 0}}, {'2', {1, 0, 0, 4}}, {'3', {1, 0, 0, 0}},
        {'4', {1, 0, 0, 0}}, {'5', {1, 2, 0, 0}}, {'6', {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        FrameParts parts = Decode::parts(c.function);
        // Five different numbers show where each code came from: a 4 in iSubFuncF4 can only be B6.
        // A 0 in the table means that the function leaves that code unset. B3 = 1 also keeps
        // function '6' out of Auto, which is mode 0.
        parts.settings = {1, 2, 3, 4, 5};
        const ReadingRecord r = Decode::frame(parts);
        const std::array<std::uint8_t, 4> got = {r.iSubFunc, r.iSubFuncF2, r.iSubFuncF3, r.iSubFuncF4};
        EXPECT_EQ(got, c.codes) << "function " << c.function;
    }
}

struct UnitCase {
    const char* name;
    char function;
    std::uint8_t mode; // B3
    int value;         // 0..3
    // Bits 4 to 6 hold the unit code, so 0x30 is code 3. RCD value 1 is different: its code sits
    // in bits 5 and 6, so 0x40 is code 2, and bit 4 belongs to the decimals.
    std::uint8_t status;
    // One byte for all four values: 0x01 and 0x02 mark overload of values 1 and 2, while 0x10 and
    // 0x20 mark them as having no data.
    std::uint8_t valueState;
    Text unit;
    std::uint8_t noData, overload, less;
};

// Maps 0 to 3 to the four value fields, without a range check. The reference points into the
// record, so the record must outlive it.
const ValueField& valueOf(const ReadingRecord& r, int n)
{
    const ValueField* values[] = {&r.ValData1, &r.ValData2, &r.ValData3, &r.ValData4};
    return *values[n];
}

TEST(DecoderUnits, EveryFunctionsUnitCodes)
{
    // A Text without a value, which is not equal to an empty one. Current code 3 must give "" but
    // code 5 must give no text at all, so the two cannot be exchanged in the table.
    const Text none;
    // Unit code 2 often forces no data even with a clear valueState. What happens to a reported
    // overload then depends on the function: frequency keeps it, giving 1 and 1, while RCD value 1
    // clears it, giving 1 and 0. Bit 7 marks a bound for loop, current and RCD value 1: 0x90 is
    // that bit plus code 1, so mΩ with bLess set. Voltage value 1 signals a bound by code 0
    // instead.
    const UnitCase cases[] = {
        {"earth value 1 any code", '1', 0, 0, 0x70, 0, "Ω", 0, 0, 0},
        {"earth value 2", '1', 0, 1, 0x30, 0, "mA", 0, 0, 0},
        {"insulation code 0", '2', 0, 0, 0x00, 0, "MΩ", 0, 0, 0},
        {"insulation code 1", '2', 0, 0, 0x10, 0, "GΩ", 0, 0, 0},
        {"insulation code 3", '2', 0, 0, 0x30, 0, "GΩ", 0, 0, 0},
        {"insulation code 7", '2', 0, 0, 0x70, 0, "GΩ", 0, 0, 0},
        {"insulation value 2", '2', 0, 1, 0x50, 0, "V", 0, 0, 0},
        {"low-ohm value 1", '3', 0, 0, 0x40, 0, "Ω", 0, 0, 0},
        {"low-ohm value 2", '3', 0, 1, 0x10, 0, "mA", 0, 0, 0},
        {"voltage code 0 is a bound", '4', 0, 0, 0x00, 0, "V", 0, 0, 1},
        {"voltage code 1", '4', 0, 0, 0x10, 0, "V", 0, 0, 0},
        {"voltage code 2", '4', 0, 0, 0x20, 0, "---", 0, 0, 0},
        {"voltage code 3", '4', 0, 0, 0x30, 0, "1.2.3", 0, 0, 0},
        {"voltage code 4", '4', 0, 0, 0x40, 0, "2.1.3", 0, 0, 0},
        {"voltage code 5", '4', 0, 0, 0x50, 0, none, 0, 0, 0},
        {"voltage code 7", '4', 0, 0, 0x70, 0, none, 0, 0, 0},
        {"frequency code 0", '4', 0, 1, 0x00, 0, "HZ", 0, 0, 0},
        {"frequency code 1", '4', 0, 1, 0x10, 0, "KHZ", 0, 0, 0},
        {"frequency code 2 forces no data", '4', 0, 1, 0x20, 0, "HZ", 1, 0, 0},
        {"frequency code 2 keeps overload", '4', 0, 1, 0x20, 0x02, "HZ", 1, 1, 0},
        {"frequency code 3", '4', 0, 1, 0x30, 0, " ", 0, 0, 0},
        {"frequency code 4", '4', 0, 1, 0x40, 0, none, 0, 0, 0},
        {"voltage value 3", '4', 0, 2, 0x50, 0, " ", 0, 0, 0},
        {"voltage value 4", '4', 0, 3, 0x20, 0, " ", 0, 0, 0},
        {"loop code 0", '5', 0, 0, 0x00, 0, "Ω", 0, 0, 0},
        {"loop code 1", '5', 0, 0, 0x10, 0, "mΩ", 0, 0, 0},
        {"loop code 2 forces no data", '5', 0, 0, 0x20, 0, "Ω", 1, 0, 0},
        {"loop code 3", '5', 0, 0, 0x30, 0, none, 0, 0, 0},
        {"loop bit 7 is a bound", '5', 0, 0, 0x90, 0, "mΩ", 0, 0, 1},
        {"current code 0", '5', 0, 1, 0x00, 0, "A", 0, 0, 0},
        {"current code 1", '5', 0, 1, 0x10, 0, "KA", 0, 0, 0},
        {"current code 2 forces no data", '5', 0, 1, 0x20, 0, "A", 1, 0, 0},
        {"current code 3 empty", '5', 0, 1, 0x30, 0, "", 0, 0, 0},
        {"current code 4", '5', 0, 1, 0x40, 0, "Ω", 0, 0, 0},
        {"current code 5", '5', 0, 1, 0x50, 0, none, 0, 0, 0},
        {"current bit 7 is a bound", '5', 0, 1, 0x80, 0, "A", 0, 0, 1},
        {"loop value 3", '5', 0, 2, 0x30, 0, "V", 0, 0, 0},
        {"loop value 4", '5', 0, 3, 0x30, 0, "HZ", 0, 0, 0},
        {"RCD code 0", '6', 2, 0, 0x00, 0, "mS", 0, 0, 0},
        {"RCD code 0 with one decimal", '6', 2, 0, 0x10, 0, "mS", 0, 0, 0},
        {"RCD code 1", '6', 2, 0, 0x20, 0, "mA", 0, 0, 0},
        {"RCD code 2 forces no data, clears overload", '6', 2, 0, 0x40, 0x01, "mS", 1, 0, 0},
        {"RCD code 3", '6', 2, 0, 0x60, 0, none, 0, 0, 0},
        {"RCD RAMP code 0", '6', 5, 0, 0x00, 0, "mA", 0, 0, 0},
        {"RCD RAMP code 3", '6', 5, 0, 0x60, 0, "mA", 0, 0, 0},
        {"RCD RAMP code 2 still no data", '6', 5, 0, 0x40, 0, "mA", 1, 0, 0},
        {"RCD bit 7 is a bound", '6', 2, 0, 0x80, 0, "mS", 0, 0, 1},
        {"RCD value 2 code 0", '6', 2, 1, 0x00, 0, "mA", 0, 0, 0},
        {"RCD value 2 code 1", '6', 2, 1, 0x10, 0, "mS", 0, 0, 0},
        {"RCD value 2 code 2 forces no data", '6', 2, 1, 0x20, 0, "V", 1, 0, 0},
        {"RCD value 2 code 3", '6', 2, 1, 0x30, 0, "V", 0, 0, 0},
        {"RCD value 2 code 4", '6', 2, 1, 0x40, 0, none, 0, 0, 0},
        {"RCD value 3", '6', 2, 2, 0x70, 0, "V", 0, 0, 0},
        {"RCD value 4", '6', 2, 3, 0x10, 0, "V", 0, 0, 0},
    };
    for (const UnitCase& c : cases) {
        FrameParts parts = Decode::parts(c.function);
        parts.settings[0] = c.mode;
        // Only the value under test is written, with a small raw number that plays no part in the
        // checks; unit and markers must follow from the status and valueState alone.
        parts.values[c.value] = {7, c.status};
        parts.valueState = c.valueState;
        const ReadingRecord r = Decode::frame(parts);
        const ValueField& v = valueOf(r, c.value);
        EXPECT_EQ(v.strUnitD1, c.unit) << c.name;
        EXPECT_EQ(v.NoData, c.noData) << c.name;
        EXPECT_EQ(v.OlData, c.overload) << c.name;
        EXPECT_EQ(v.bLess, c.less) << c.name;
    }
}

// Status 0x30 is unit code 3, hence GΩ for value 1. Value 2 is left as Decode::parts made it, and
// its V has to appear as the second unit.
TEST(DecoderUnits, MainAndSecondUnitsAreShown)
{
    FrameParts parts = Decode::parts('2');
    parts.values[0] = {7, 0x30};
    const ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.strUnit1, "GΩ");
    EXPECT_EQ(r.strUnit2, "V");
}

// The raw number is unsigned, so sign and decimal places come from the status byte: 123 with 0x82
// has bit 7 for minus and 2 for the decimals, which gives -1.23.
struct SignCase {
    const char* name;
    char function;
    int value;
    std::uint16_t raw;
    std::uint8_t status;
    double expected;
    const char* text;
};

TEST(DecoderSigns, EveryFunctionsSignAndDecimals)
{
    // Bit 7 does not mean the same everywhere. For most entries it is a minus sign, for loop
    // values 3 and 4 it is a plus sign, so there a clear bit negates, and for loop values 1 and 2
    // and RCD values 1 and 2 it leaves the sign alone. In 0xB1 the unit code 3 sits between sign
    // and decimals and must disturb neither.
    const SignCase cases[] = {
        {"earth value 1 negative", '1', 0, 123, 0x81, -12.3, "-12.3"},
        {"earth value 2 negative", '1', 1, 123, 0x82, -1.23, "-1.23"},
        {"insulation keeps sign with a unit code", '2', 0, 123, 0xB1, -12.3, "-12.3"},
        {"voltage value 1 negative", '4', 0, 2301, 0x91, -230.1, "-230.1"},
        {"voltage value 4 negative", '4', 3, 500, 0x81, -50.0, "-50.0"},
        {"loop value 1 never negated", '5', 0, 123, 0x81, 12.3, "12.3"},
        {"loop value 2 never negated", '5', 1, 123, 0x82, 1.23, "1.23"},
        {"loop value 3 set bit keeps it positive", '5', 2, 230, 0x80, 230.0, "230"},
        {"loop value 3 clear bit negates", '5', 2, 230, 0x00, -230.0, "-230"},
        {"loop value 4 clear bit negates", '5', 3, 500, 0x01, -50.0, "-50.0"},
        {"loop value 4 set bit keeps it positive", '5', 3, 500, 0x81, 50.0, "50.0"},
        {"RCD value 1 bit 4 is one decimal", '6', 0, 253, 0x10, 25.3, "25.3"},
        {"RCD value 1 without bit 4", '6', 0, 253, 0x00, 253.0, "253"},
        {"RCD value 1 low bits are the step, not decimals", '6', 0, 253, 0x0F, 253.0, "253"},
        {"RCD value 1 never negated", '6', 0, 253, 0x90, 25.3, "25.3"},
        {"RCD value 2 never negated", '6', 1, 123, 0x81, 12.3, "12.3"},
        {"RCD value 3 standard sign", '6', 2, 230, 0x80, -230.0, "-230"},
        {"RCD value 4 standard sign", '6', 3, 123, 0x81, -12.3, "-12.3"},
    };
    for (const SignCase& c : cases) {
        FrameParts parts = Decode::parts(c.function);
        // Mode 0 would turn function '6' into Auto, so the RCD entries need another mode.
        parts.settings[0] = 2;
        parts.values[c.value] = {c.raw, c.status};
        const ReadingRecord r = Decode::frame(parts);
        const ValueField& v = valueOf(r, c.value);
        // An exact comparison of doubles: scaling that ends one step away from the nearest double
        // to -12.3 would fail, even if the text looked right.
        EXPECT_EQ(v.ValD1, c.expected) << c.name;
        EXPECT_EQ(v.strValD1, c.text) << c.name;
    }
}

// The low four bits of RCD value 1 are a step number. Both statuses have all four set, so a
// decoder that read them as decimals would report 15; only bit 4 may make the difference between 1
// and 0.
TEST(DecoderSigns, RcdDecimalsAreZeroOrOne)
{
    FrameParts parts = Decode::parts('6');
    parts.settings[0] = 2;
    parts.values[0] = {253, 0x1F};
    EXPECT_EQ(Decode::frame(parts).ValData1.pointPosD1, 1);
    parts.values[0] = {253, 0x0F};
    EXPECT_EQ(Decode::frame(parts).ValData1.pointPosD1, 0);
}

struct Triplet {
    double lpe, npe, ln;
    const char *lpeText, *npeText, *lnText;
};

// Value 3 as each function reads raw 230 positive.
FrameParts withVoltages(char function, std::uint8_t indicator)
{
    // The three voltages are 230, 231 and 400, all different, so a swapped pair cannot go
    // unnoticed.
    FrameParts parts = Decode::parts(function);
    parts.settings[0] = 2;
    // Loop reads a clear bit 7 as minus, so it needs 0x80 to get the same +230 that the other
    // functions get from 0x00.
    parts.values[2] = {230, static_cast<std::uint8_t>(function == '5' ? 0x80 : 0x00)};
    parts.indicator = indicator;
    parts.voltageA = 231;
    parts.voltageB = 400;
    return parts;
}

void expectTriplet(const ReadingRecord& r, const Triplet& t, const std::string& name)
{
    EXPECT_EQ(r.dLpe, t.lpe) << name;
    EXPECT_EQ(r.dNpe, t.npe) << name;
    EXPECT_EQ(r.dLn, t.ln) << name;
    EXPECT_EQ(r.strLpe, t.lpeText) << name;
    EXPECT_EQ(r.strNpe, t.npeText) << name;
    EXPECT_EQ(r.strLn, t.lnText) << name;
}

// Indicator bit 3 says that the voltages are present, and bit 0 then swaps the first two: with
// 0x08 voltageA is L-PE and value 3 is N-PE, with 0x09 it is the other way round. voltageB is L-N
// in both. Without bit 3 the number 5000001 and "---" stand for absence, and bit 0 changes
// nothing.
TEST(DecoderVoltages, TripletOrderAndAbsence)
{
    for (const char function : {'4', '5', '6'}) {
        const std::string f = std::string("function ") + function;
        expectTriplet(Decode::frame(withVoltages(function, 0x08)), {231, 230, 400, "231", "230", "400"}, f + " IND 0x08");
        expectTriplet(Decode::frame(withVoltages(function, 0x09)), {230, 231, 400, "230", "231", "400"}, f + " IND 0x09");
        expectTriplet(Decode::frame(withVoltages(function, 0x00)),
                      {5000001.0, 5000001.0, 5000001.0, "---", "---", "---"}, f + " IND 0x00");
        expectTriplet(Decode::frame(withVoltages(function, 0x01)),
                      {5000001.0, 5000001.0, 5000001.0, "---", "---", "---"}, f + " IND 0x01");
    }
}

// Pins an order of steps in the decoder. Marking value 3 as no data overwrites its number with
// 5000001, so the triplet has to be filled before that or it would lose the 230.
TEST(DecoderVoltages, TripletTakesValueThreeBeforeItsSentinel)
{
    FrameParts parts = withVoltages('4', 0x08);
    parts.valueState = 0x40;
    const ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.ValData3.ValD1, 5000001.0);
    EXPECT_EQ(r.dNpe, 230.0);
    EXPECT_EQ(r.strNpe, "230");
}

TEST(DecoderVoltages, LoopNegativeValueThreeAndPrintfRounding)
{
    FrameParts parts = withVoltages('5', 0x08);
    parts.values[2] = {230, 0x00};
    EXPECT_EQ(Decode::frame(parts).strNpe, "-230");
    // "%.0f" rounds an exact half to even.
    parts.values[2] = {2305, 0x81};
    EXPECT_EQ(Decode::frame(parts).strNpe, "230");
    // 231.5 goes up to 232 and 230.5 above went down to 230, the even neighbour each time.
    // Rounding halves upwards would pass this case but give 231 for the other.
    parts.values[2] = {2315, 0x81};
    EXPECT_EQ(Decode::frame(parts).strNpe, "232");
}

TEST(DecoderVoltages, EarthInsulationAndLowOhmCarryNone)
{
    for (const char function : {'1', '2', '3'}) {
        const ReadingRecord r = Decode::frame(withVoltages(function, 0x08));
        EXPECT_EQ(r.dLpe, 0.0) << function;
        EXPECT_EQ(r.dNpe, 0.0) << function;
        EXPECT_FALSE(r.strNpe.has_value()) << function;
        EXPECT_FALSE(r.strUL.has_value()) << function;
    }
}

using Params = std::array<Text, 8>;
// Puts the four name and value pairs in display order into one array, so a single comparison
// covers all eight texts, including the difference between an empty text and none.
Params paramsOf(const ReadingRecord& r)
{
    return {r.strF1Name, r.strF1Value, r.strF2Name, r.strF2Value, r.strF3Name, r.strF3Value, r.strF4Name, r.strF4Value};
}

// The five settings are B3 to B7 in that order and replace the defaults completely.
ReadingRecord decodeWith(char function, std::array<std::uint8_t, 5> settings, std::uint8_t indicator = 0)
{
    FrameParts parts = Decode::parts(function);
    parts.settings = settings;
    parts.indicator = indicator;
    return Decode::frame(parts);
}

// The value texts of one list, an index past its end giving no text.
void expectList(const std::string& name, const std::vector<Text>& expected,
                const std::function<Text(std::uint8_t index)>& textFor)
{
    // Runs one step beyond the list on purpose: i equal to the size is the first index that must
    // give no text. Each call decodes a whole frame, so the bound is checked where the decoder
    // applies it.
    for (std::size_t i = 0; i <= expected.size(); ++i) {
        const Text want = i < expected.size() ? expected[i] : Text();
        EXPECT_EQ(textFor(static_cast<std::uint8_t>(i)), want) << name << " index " << i;
    }
    EXPECT_EQ(textFor(255), Text()) << name << " index 255";
}

TEST(DecoderParameters, Earth)
{
    // Settings and indicator are filled with values that mean something in other functions, to
    // show that earth ignores them: its parameter texts are empty apart from ZERO, and the picture
    // stays 1.
    const ReadingRecord r = decodeWith('1', {3, 1, 1, 0x31, 0x31}, 0x0F);
    EXPECT_EQ(paramsOf(r), (Params{"", "", "", "", "", "", "ZERO", ""}));
    EXPECT_EQ(r.bottompicIndex, 1);
    EXPECT_EQ(r.strfunction, "EARTH");
}

TEST(DecoderParameters, Insulation)
{
    EXPECT_EQ(paramsOf(decodeWith('2', {2, 0, 0, 10, 0})),
              (Params{"Terminal voltage", "500", "Beeper", "OFF", "Lock", "OFF", "Reference", "200MΩ"}));
    EXPECT_EQ(paramsOf(decodeWith('2', {0, 1, 1, 0, 0})),
              (Params{"Terminal voltage", "125v", "Beeper", "ON", "Lock", "ON", "Reference", "0.125MΩ"}));
    expectList("insulation voltage", {"125v", "250v", "500", "1000"},
               [](std::uint8_t i) { return decodeWith('2', {i, 0, 0, 0, 0}).strF1Value; });
    expectList("insulation reference",
               {"0.125MΩ", "0.25MΩ", "0.5MΩ", "1.0MΩ", "2.0MΩ", "5.0MΩ", "10.0MΩ", "20.0MΩ", "50.0MΩ", "100MΩ", "200MΩ"},
               [](std::uint8_t i) { return decodeWith('2', {0, 0, 0, i, 0}).strF4Value; });
    // Indicator 0x03 picks picture 5 for voltage, loop and single RCD tests, but insulation keeps
    // 0.
    const ReadingRecord r = decodeWith('2', {0, 0, 0, 0, 0}, 0x03);
    EXPECT_EQ(r.bottompicIndex, 0);
    EXPECT_EQ(r.strfunction, "INSULATION");
}

TEST(DecoderParameters, LowOhm)
{
    // B6 = 1 puts PIC_CLRZERO into the fourth value and B6 = 0 leaves it empty, not absent. The
    // third pair is empty either way.
    EXPECT_EQ(paramsOf(decodeWith('3', {1, 1, 0, 1, 0})),
              (Params{"Continuty", "1.0Ω", "Beeper", "ON", "", "", "ZERO", "PIC_CLRZERO"}));
    EXPECT_EQ(paramsOf(decodeWith('3', {7, 0, 0, 0, 0})),
              (Params{"Continuty", "100.0Ω", "Beeper", "OFF", "", "", "ZERO", ""}));
    expectList("low-ohm range", {"0.5Ω", "1.0Ω", "2.0Ω", "5.0Ω", "10.0Ω", "20.0Ω", "50.0Ω", "100.0Ω"},
               [](std::uint8_t i) { return decodeWith('3', {i, 0, 0, 0, 0}).strF1Value; });
    const ReadingRecord r = decodeWith('3', {0, 0, 0, 0, 0}, 0x03);
    EXPECT_EQ(r.bottompicIndex, 0);
    EXPECT_EQ(r.strfunction, "LOW OHM");
}

TEST(DecoderParameters, VoltagePhase)
{
    EXPECT_EQ(paramsOf(decodeWith('4', {2, 0, 0, 0, 0})), (Params{"V/Phase", "L-N", "", "", "", "", "", ""}));
    expectList("voltage mode", {"L-PE", "N-PE", "L-N", "Phase"},
               [](std::uint8_t i) { return decodeWith('4', {i, 0, 0, 0, 0}).strF1Value; });
    EXPECT_EQ(decodeWith('4', {3, 0, 0, 0, 0}).strfunction, "VOLTAGE/PHASE,Phase");
    // Only mode 3 is Phase. Mode 4 lies past the end of the mode list and has no mode text, yet
    // the function still reads Voltage.
    for (const std::uint8_t mode : {0, 1, 2, 4})
        EXPECT_EQ(decodeWith('4', {mode, 0, 0, 0, 0}).strfunction, "VOLTAGE/PHASE,Voltage") << int(mode);
}

TEST(DecoderParameters, LoopPfc)
{
    EXPECT_EQ(paramsOf(decodeWith('5', {1, 1, 0, 1, 0})),
              (Params{"Loop/PFC", "L-N", "Current", "Hi Amp", "", "", "ZERO", "PIC_CLRZERO"}));
    EXPECT_EQ(paramsOf(decodeWith('5', {0, 0, 0, 0, 0})),
              (Params{"Loop/PFC", "L-PE", "Current", "NO Trip", "", "", "ZERO", ""}));
    expectList("loop mode", {"L-PE", "L-N"}, [](std::uint8_t i) { return decodeWith('5', {i, 0, 0, 0, 0}).strF1Value; });
    expectList("loop current", {"NO Trip", "Hi Amp"},
               [](std::uint8_t i) { return decodeWith('5', {0, i, 0, 0, 0}).strF2Value; });
    EXPECT_EQ(decodeWith('5', {0, 0, 0, 0, 0}).strfunction, "LOOP/PFC");
}

TEST(DecoderParameters, RcdSingleTestAndAuto)
{
    EXPECT_EQ(paramsOf(decodeWith('6', {2, 2, 1, 1, 0})),
              (Params{"RCD", "X1", "Trip current", "300mA", "Type Of RCD", "AC S", "0°/180°", "180°"}));
    // Mode 0 changes the function to '7' and drops the phase pair, although B6 = 1 would mean 180°
    // in a single test.
    const ReadingRecord automatic = decodeWith('6', {0, 5, 3, 1, 0});
    EXPECT_EQ(paramsOf(automatic), (Params{"RCD", "Auto", "Trip current", "1000mA", "Type Of RCD", "DC S", "", ""}));
    EXPECT_EQ(automatic.iFunction, '7');
    EXPECT_EQ(automatic.strfunction, "Auto");
    expectList("RCD mode", {"Auto", "X1/2", "X1", "X2", "X5", "RAMP"},
               [](std::uint8_t i) { return decodeWith('6', {i, 0, 0, 0, 0}).strF1Value; });
    expectList("RCD type", {"AC G", "AC S", "DC G", "DC S"},
               [](std::uint8_t i) { return decodeWith('6', {2, 0, i, 0, 0}).strF3Value; });
    expectList("RCD phase", {"0°", "180°"}, [](std::uint8_t i) { return decodeWith('6', {2, 0, 0, i, 0}).strF4Value; });
    for (const std::uint8_t mode : {1, 2, 3, 4, 5}) {
        const ReadingRecord r = decodeWith('6', {mode, 0, 0, 0, 0});
        EXPECT_EQ(r.strfunction, r.strF1Value) << int(mode);
        EXPECT_EQ(r.iFunction, '6') << int(mode);
    }
    // An unknown mode has no list of rated currents, so even index 0 gives no text, but the phase
    // name does not depend on the mode and stays.
    const ReadingRecord unknownMode = decodeWith('6', {6, 0, 0, 0, 0});
    EXPECT_FALSE(unknownMode.strfunction.has_value());
    EXPECT_FALSE(unknownMode.strF2Value.has_value());
    EXPECT_EQ(unknownMode.strF4Name, "0°/180°");
}

TEST(DecoderParameters, RcdRatedCurrentListByMode)
{
    const std::vector<Text> upTo1000 = {"30mA", "100mA", "300mA", "500mA", "650mA", "1000mA", "10mA"};
    const std::vector<Text> upTo650 = {"30mA", "100mA", "300mA", "500mA", "650mA", "10mA"};
    const std::vector<Text> upTo100 = {"30mA", "100mA", "10mA"};
    // Indexed by mode, 0 to 5. As 10mA closes each list, its index moves with the length: 6, 5 or
    // 2. Index 2 is therefore 10mA in mode 4 but 300mA in the others, and a wrong list would show
    // a wrong current.
    const std::vector<Text>* lists[] = {&upTo1000, &upTo1000, &upTo1000, &upTo650, &upTo100, &upTo650};
    for (std::uint8_t mode = 0; mode < 6; ++mode)
        expectList("RCD current, mode " + std::to_string(mode), *lists[mode],
                   [mode](std::uint8_t i) { return decodeWith('6', {mode, i, 0, 0, 0}).strF2Value; });
}

TEST(DecoderBottomPicture, IndicatorLowBitsPickItForVoltageLoopAndSingleRcd)
{
    const std::uint8_t pictures[] = {3, 2, 4, 5};
    for (const char function : {'4', '5', '6'}) {
        for (std::uint8_t n = 0; n < 16; ++n) {
            // All four low bits count, not just two: 4 to 15 must give 0, where a mask of 3 would
            // turn 4 into picture 3. The second check sets the high bits, which must be ignored,
            // so 0xF2 still gives 4.
            const std::uint8_t expected = n < 4 ? pictures[n] : 0;
            EXPECT_EQ(decodeWith(function, {2, 0, 0, 0, 0}, n).bottompicIndex, expected) << function << " n " << int(n);
            EXPECT_EQ(decodeWith(function, {2, 0, 0, 0, 0}, static_cast<std::uint8_t>(0xF0 | n)).bottompicIndex,
                      expected)
                << function << " high bits, n " << int(n);
        }
    }
    EXPECT_EQ(decodeWith('6', {0, 0, 0, 0, 0}, 0x02).bottompicIndex, 0) << "RCD Auto";
    EXPECT_EQ(decodeWith('1', {0, 0, 0, 0, 0}, 0x02).bottompicIndex, 1) << "earth";
}

TEST(DecoderUlAndUf, LoopPfc)
{
    FrameParts parts = Decode::parts('5');
    parts.values[3] = {500, 0x81}; // value 4 is 50.0, but UL is its raw number
    ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.dUl, 500.0);
    EXPECT_EQ(r.strUL, "UL:500 V");
    EXPECT_FALSE(r.strUF.has_value());
    // The UL text depends on the no-data bit of value 3, 0x40. The bit of value 4 itself, 0x80,
    // leaves the number in place.
    parts.valueState = 0x40;
    EXPECT_EQ(Decode::frame(parts).strUL, "UL:---- V");
    parts.valueState = 0x80;
    EXPECT_EQ(Decode::frame(parts).strUL, "UL:500 V");
}

TEST(DecoderUlAndUf, Rcd)
{
    FrameParts parts = Decode::parts('6');
    parts.settings[0] = 2;
    parts.values[1] = {1234, 0x02};
    // Read as a normal value this would be -5.0, from one decimal and the sign bit. UL takes the
    // raw 50 and ignores the status.
    parts.values[3] = {50, 0x81};
    ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.dUf, 12.34);
    EXPECT_EQ(r.strUF, "UF:12.3");
    EXPECT_EQ(r.dUl, 50.0);
    EXPECT_EQ(r.strUL, "UL:50");
    parts.values[1] = {25, 0x02}; // 0.25 is a tie: "%.1f" rounds it to even
    EXPECT_EQ(Decode::frame(parts).strUF, "UF:0.2");

    parts.values[1] = {1234, 0x02};
    parts.valueState = 0xA0; // values 2 and 4 no data
    r = Decode::frame(parts);
    EXPECT_EQ(r.strUF, "UF:--- ");
    EXPECT_EQ(r.strUL, "UL:--- ");
    // dUf and the UF text differ on purpose: the number is stored before value 2 is overwritten
    // with 5000001, while the text already reports no data.
    EXPECT_EQ(r.dUf, 12.34) << "UF is taken before the sentinel";
    EXPECT_EQ(r.ValData2.ValD1, 5000001.0);
    EXPECT_EQ(r.strValue2, "");
    EXPECT_EQ(r.strUnit2, "");

    // Clearing valueState matters: otherwise its bit for value 2 would give the same text, and the
    // unit code would prove nothing.
    parts.valueState = 0;
    parts.values[1] = {1234, 0x22}; // unit code 2 forces no data
    EXPECT_EQ(Decode::frame(parts).strUF, "UF:--- ");
}

TEST(DecoderRcdSentinels, ReplaceTheValueTexts)
{
    FrameParts parts = Decode::parts('6');
    parts.settings[0] = 2;
    parts.values = {FrameParts::Value{253, 0x10}, {12, 0x01}, {230, 0x00}, {50, 0x00}};
    parts.valueState = 0x41 | 0x20 | 0x02 | 0x08; // 1 overload, 2 both, 3 no data, 4 overload
    const ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.ValData1.strValD1, "OL");
    EXPECT_EQ(r.ValData1.ValD1, 5000002.0);
    // Value 2 is marked with both 0x20 and 0x02, and no data wins over overload: "---" and
    // 5000001, not "OL" and 5000002.
    EXPECT_EQ(r.ValData2.strValD1, "---");
    EXPECT_EQ(r.ValData2.ValD1, 5000001.0);
    EXPECT_EQ(r.ValData3.strValD1, "---");
    EXPECT_EQ(r.ValData4.strValD1, "OL");
    EXPECT_EQ(r.strValue1, "OL");
    parts.valueState = 0x10;
    const ReadingRecord noData = Decode::frame(parts);
    EXPECT_EQ(noData.ValData1.strValD1, "---");
    // The main reading shows four dashes where the value's own text has three, so it is not a
    // plain copy when there is no data. For an overload both read OL.
    EXPECT_EQ(noData.strValue1, "----");
}

TEST(DecoderRcdAuto, MainReadingGoesToTheSlotOfItsStep)
{
    using Slot = ValueField ReadingRecord::*;
    const Slot slots[] = {&ReadingRecord::x120, &ReadingRecord::x12180, &ReadingRecord::x10,
                          &ReadingRecord::x1180, &ReadingRecord::x50,   &ReadingRecord::x5180};
    // Maps a step number to an index into slots, with -1 for a step that fills none. Steps 4 and 5
    // are skipped, so step 6 goes to slot 4, which is x50.
    const int slotOfStep[16] = {0, 1, 2, 3, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1};
    for (std::uint8_t step = 0; step < 16; ++step) {
        FrameParts parts = Decode::parts('6');
        // 0x90 combines bit 7, a bound, which puts "> " before the text, with bit 4, one decimal,
        // which makes 253 into 25.3. The step takes up the low four bits.
        parts.values[0] = {253, static_cast<std::uint8_t>(0x90 | step)};
        const ReadingRecord r = Decode::frame(parts);
        EXPECT_EQ(r.iFunction, '7');
        EXPECT_EQ(r.strValue1, "> 25.3") << "step " << int(step);
        for (int s = 0; s < 6; ++s) {
            // Compares whole fields, so the chosen slot must match the main reading in full and
            // the other five must remain untouched.
            const ValueField expected = s == slotOfStep[step] ? r.ValData1 : ValueField{};
            EXPECT_EQ(r.*slots[s], expected) << "step " << int(step) << " slot " << s;
        }
        EXPECT_EQ(r.ValData1.ValD1, 25.3);
    }
}

TEST(DecoderRcdAuto, SlotGetsTheReadingAfterItsSentinelAndSecondReadingIsShown)
{
    FrameParts parts = Decode::parts('6');
    // Bit 4 gives one decimal and the low bits are step 2, so the reading belongs in x10. Unlike
    // UF and the voltage triplet, the slot is filled after the no-data marking and so receives
    // 5000001, not 25.3.
    parts.values[0] = {253, 0x12};
    parts.values[1] = {30, 0x00};
    parts.valueState = 0x10;
    const ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.x10.ValD1, 5000001.0);
    EXPECT_EQ(r.x10.strValD1, "---");
    EXPECT_EQ(r.x10.NoData, 1);
    EXPECT_EQ(r.strValue2, "30");
    EXPECT_EQ(r.strUnit2, "mA");
}

TEST(DecoderRcdSingleTest, FillsNoSlot)
{
    FrameParts parts = Decode::parts('6');
    parts.settings[0] = 2;
    // The low bits are step 0, which in Auto would fill x120. Mode 2 must leave that slot at its
    // default as well.
    parts.values[0] = {253, 0x10};
    const ReadingRecord r = Decode::frame(parts);
    for (const ValueField* slot : {&r.x120, &r.x12180, &r.x10, &r.x1180, &r.x50, &r.x5180})
        EXPECT_EQ(*slot, ValueField{});
    EXPECT_EQ(r.strValue1, "25.3");
    EXPECT_EQ(r.strUnit1, "mS");
}

TEST(DecoderLoopPfc, MarksEveryStepSlotNoData)
{
    const ReadingRecord r = Decode::frame(Decode::parts('5'));
    // Only the marker and the number are set: loop leaves the texts of the slots at their defaults
    // and does not write "---" into them.
    ValueField marked;
    marked.NoData = 1;
    marked.ValD1 = 5000001.0;
    for (const ValueField* slot : {&r.x120, &r.x12180, &r.x10, &r.x1180, &r.x50, &r.x5180})
        EXPECT_EQ(*slot, marked);
}

} // namespace
} // namespace norvalis
