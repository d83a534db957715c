/*
 * Holds one constant row per test function that says how the frame's bytes become flags, setting
 * codes, values and units. find() picks the row by the function byte, Flag::read() evaluates its
 * flags, and the ValueRules describe its values. Two optional hooks fill members the rules cannot
 * express. They depend on their order: the first works on values before the no-data and overload
 * marks are applied, the second on the finished ones.
 */
#include "frame/FunctionTable.h"

#include "frame/FrameBytes.h"
#include "frame/FrameLayout.h"
#include "frame/RcdMode.h"

namespace norvalis {

// Gives 0 or 1. The span is not range-checked, so the frame must reach the byte that is read,
// which is byte 26 for a test-state flag.
std::uint8_t FunctionRow::Flag::read(std::span<const std::uint8_t> frame) const
{
    switch (source) {
    case Source::Indicator: return FrameBytes::bit(frame[frame::kIndicator], at);
    case Source::TestState: return FrameBytes::bit(frame[frame::kTestState], at);
    case Source::SettingEquals: return frame[at] == equals ? 1 : 0;
    case Source::None: break;
    }
    return 0;
}

namespace {
using Flag = FunctionRow::Flag;
using Unit = ValueRule::Unit;
using Sign = ValueRule::Sign;

constexpr Flag indicator(std::uint8_t bit) { return {Flag::Source::Indicator, bit, 0}; }
constexpr Flag testState(std::uint8_t bit) { return {Flag::Source::TestState, bit, 0}; }
// B3..B7 are frame bytes 3..7.
constexpr Flag settingIs(std::uint8_t byte, std::uint8_t value) { return {Flag::Source::SettingEquals, byte, value}; }

// Unit tables by unit code. {text, less, noData, clearOverload}
constexpr Unit kOhm[] = {{"Ω"}};
constexpr Unit kMilliAmp[] = {{"mA"}};
constexpr Unit kVolt[] = {{"V"}};
constexpr Unit kHertz[] = {{"HZ"}};
constexpr Unit kBlank[] = {{" "}};
// All eight codes of the three-bit field have an entry: code 0 is MΩ, the others GΩ.
constexpr Unit kInsulation[] = {{"MΩ"}, {"GΩ"}, {"GΩ"}, {"GΩ"}, {"GΩ"}, {"GΩ"}, {"GΩ"}, {"GΩ"}};
constexpr Unit kVoltageMain[] = {{"V", true}, {"V"}, {"---"}, {"1.2.3"}, {"2.1.3"}};
constexpr Unit kVoltageFrequency[] = {{"HZ"}, {"KHZ"}, {"HZ", false, true}, {" "}};
constexpr Unit kLoopImpedance[] = {{"Ω"}, {"mΩ"}, {"Ω", false, true}};
constexpr Unit kLoopCurrent[] = {{"A"}, {"KA"}, {"A", false, true}, {""}, {"Ω"}};
// Code 2 marks no data and also clears overload. The display shows overload before no data, so an
// overload left set would hide the dashes.
constexpr Unit kRcdTrip[] = {{"mS"}, {"mA"}, {"mS", false, true, true}};
constexpr Unit kRcdSecond[] = {{"mA"}, {"mS"}, {"V", false, true}, {"V"}};

// The unit code is ignored: the value always has this unit.
constexpr ValueRule fixedUnit(std::span<const Unit> units, Sign sign = Sign::Negative)
{
    return {sign, ValueRule::Decimals::LowNibble, 0, 0, units};
}
// The unit code is bits 6..4.
constexpr ValueRule codedUnit(std::span<const Unit> units, Sign sign = Sign::Negative)
{
    return {sign, ValueRule::Decimals::LowNibble, 4, 0x7, units};
}
// RCD trip value: unit code bits 6..5, one decimal when bit 4 is set, bits 3..0 the Auto step.
constexpr ValueRule kRcdTripRule{Sign::Bound, ValueRule::Decimals::Bit4, 5, 0x3, kRcdTrip};

constexpr std::size_t kValue4 = frame::kValue1 + 9;       // also the raw UL number
constexpr std::size_t kStatus1 = frame::kValue1 + 2;      // RCD: bits 3..0 are the Auto step

void loopValues(ReadingRecord& record, std::span<const std::uint8_t> frame)
{
    // Taken as a plain 16-bit number, without the sign or decimals of a status byte: bytes 2C 01
    // give 300.
    record.dUl = FrameBytes::word(frame, kValue4);
}

void loopSentinels(ReadingRecord& record, std::span<const std::uint8_t>)
{
    // A loop/PFC reading has no RCD Auto steps: all six slots show no data.
    for (ValueField* slot : {&record.x120, &record.x12180, &record.x10, &record.x1180, &record.x50, &record.x5180}) {
        slot->NoData = 1;
        slot->ValD1 = kNoDataValue;
    }
}

void rcdValues(ReadingRecord& record, std::span<const std::uint8_t> frame)
{
    // Ramp mode reads a current, so its unit replaces the one chosen by the unit code. iSubFunc
    // must be set before this hook runs.
    if (isRcdMode(record.iSubFunc, RcdMode::Ramp))
        record.ValData1.strUnitD1 = "mA";
    record.dUl = FrameBytes::word(frame, kValue4);
    // Copied before the marks are applied, so dUf keeps the decoded number. Whether it is shown is
    // decided later by the NoData flag of the second value.
    record.dUf = record.ValData2.ValD1;
}

// The Auto step slot of the main reading, by value status byte 1 bits 3..0.
ValueField* autoStepSlot(ReadingRecord& record, unsigned step)
{
    switch (step) {
    case 0: return &record.x120;
    case 1: return &record.x12180;
    case 2: return &record.x10;
    case 3: return &record.x1180;
    case 6: return &record.x50;
    case 7: return &record.x5180;
    default: return nullptr; // steps 4, 5 and 8..15 have no slot
    }
}

void rcdSentinels(ReadingRecord& record, std::span<const std::uint8_t> frame)
{
    if (!isRcdMode(record.iSubFunc, RcdMode::Auto))
        return;
    // From here on the record counts as RcdAuto, and later steps that test for Rcd no longer match
    // it.
    record.iFunction = codeByte(FunctionCode::RcdAuto);
    // The whole field is copied, flags included, which is why this must follow the marks. A step
    // without a slot leaves the six slots as they are.
    if (ValueField* slot = autoStepSlot(record, frame[kStatus1] & 0xF))
        *slot = record.ValData1;
}

// Members a row leaves out keep the FunctionRow defaults: a flag not named reads 0, and a setting
// code not named is not used. The Earth row compares its setting bytes with 0x31 where the other
// rows compare with 1.
constexpr FunctionRow kRows[] = {
    {.function = FunctionCode::Earth,
     .cal = settingIs(6, 0x31), .beep = indicator(3), .lock = indicator(6), .testFlag = settingIs(7, 0x31),
     .valueCount = 2,
     .values = {fixedUnit(kOhm), fixedUnit(kMilliAmp)}},
    {.function = FunctionCode::Insulation,
     .cal = indicator(5), .beep = settingIs(4, 1), .lock = settingIs(5, 1), .testFlag = settingIs(7, 1),
     .subFunc = true, .subFuncF4 = true,
     .valueCount = 2,
     .values = {codedUnit(kInsulation), fixedUnit(kVolt)}},
    {.function = FunctionCode::LowOhm,
     .cal = settingIs(6, 1), .beep = settingIs(4, 1), .lock = indicator(6), .testFlag = settingIs(7, 1),
     .subFunc = true,
     .valueCount = 2,
     .values = {fixedUnit(kOhm), fixedUnit(kMilliAmp)}},
    {.function = FunctionCode::VoltagePhase,
     .cal = settingIs(6, 1), .beep = settingIs(4, 1), .lock = indicator(6), .testFlag = settingIs(7, 1),
     .subFunc = true,
     .valueCount = 4,
     .values = {codedUnit(kVoltageMain), codedUnit(kVoltageFrequency), fixedUnit(kBlank), fixedUnit(kBlank)},
     .voltages = true},
    {.function = FunctionCode::Loop,
     .cal = settingIs(6, 1), .beep = indicator(7), .lock = indicator(6), .testFlag = settingIs(7, 1),
     .subFunc = true, .subFuncF2 = true,
     .valueCount = 4,
     .values = {codedUnit(kLoopImpedance, Sign::Bound), codedUnit(kLoopCurrent, Sign::Bound),
                fixedUnit(kVolt, Sign::Inverted), fixedUnit(kHertz, Sign::Inverted)},
     .voltages = true,
     .afterValues = loopValues,
     .afterSentinels = loopSentinels},
    {.function = FunctionCode::Rcd,
     .cal = indicator(5), .beep = indicator(7), .lock = indicator(6), .testFlag = settingIs(7, 1),
     .test = testState(1),
     .subFunc = true, .subFuncF2 = true, .subFuncF3 = true, .subFuncF4 = true,
     .valueCount = 4,
     .values = {kRcdTripRule, codedUnit(kRcdSecond, Sign::Bound), fixedUnit(kVolt), fixedUnit(kVolt)},
     .voltages = true,
     .sentinelTexts = true,
     .afterValues = rcdValues,
     .afterSentinels = rcdSentinels},
};
} // namespace

// Returns a pointer into the constant table, which stays valid for the whole run, or null for an
// unknown byte. '7' is unknown too, since RcdAuto is given during decoding and has no row.
const FunctionRow* FunctionTable::find(std::uint8_t functionByte)
{
    for (const FunctionRow& row : kRows)
        if (isFunction(functionByte, row.function))
            return &row;
    return nullptr;
}

} // namespace norvalis
