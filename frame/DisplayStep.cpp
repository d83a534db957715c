/*
 * Turns the decoded numbers, flags and setting codes of a record into the texts of the live
 * screen. apply() runs four stages on the same record, and each chooses its work by iFunction.
 * Setting codes are used as indexes into the constant lists, where an unknown code gives an absent
 * text instead of a read past the end. functionTitle() must run after functionTexts(), because an
 * RCD title is a copy of the mode text stored in strF1Value.
 */
#include "frame/DisplayStep.h"

#include "frame/FunctionCode.h"
#include "frame/NumberText.h"
#include "frame/RcdMode.h"

#include <span>
#include <string_view>

namespace norvalis {

namespace {
// The index of "Phase" in kVoltageModes; the two must change together.
constexpr std::uint8_t kPhaseMode = 3;

using List = std::span<const Text>;

// Parameter value lists, by index.
const Text kInsulationVoltages[] = {"125v", "250v", "500", "1000"};
const Text kInsulationReferences[] = {"0.125MΩ", "0.25MΩ", "0.5MΩ", "1.0MΩ", "2.0MΩ", "5.0MΩ",
                                      "10.0MΩ",  "20.0MΩ", "50.0MΩ", "100MΩ", "200MΩ"};
const Text kLowOhmRanges[] = {"0.5Ω", "1.0Ω", "2.0Ω", "5.0Ω", "10.0Ω", "20.0Ω", "50.0Ω", "100.0Ω"};
const Text kVoltageModes[] = {"L-PE", "N-PE", "L-N", "Phase"};
const Text kLoopModes[] = {"L-PE", "L-N"};
const Text kLoopCurrents[] = {"NO Trip", "Hi Amp"};
const Text kRcdModes[] = {"Auto", "X1/2", "X1", "X2", "X5", "RAMP"};
const Text kRcdTypes[] = {"AC G", "AC S", "DC G", "DC S"};
const Text kRcdPhases[] = {"0°", "180°"};
// Rated trip currents by RCD mode.
const Text kCurrentsUpTo1000[] = {"30mA", "100mA", "300mA", "500mA", "650mA", "1000mA", "10mA"};
const Text kCurrentsUpTo650[] = {"30mA", "100mA", "300mA", "500mA", "650mA", "10mA"};
const Text kCurrentsUpTo100[] = {"30mA", "100mA", "10mA"};
// Indexed by iSubFunc in the order of kRcdModes, so both arrays need the same order. The same
// current code means different currents by mode: code 2 is 300mA under X1 but 10mA under X5.
const List kCurrentsByMode[] = {kCurrentsUpTo1000, kCurrentsUpTo1000, kCurrentsUpTo1000,
                                kCurrentsUpTo650,  kCurrentsUpTo100,  kCurrentsUpTo650};
// Absent is not the same as empty: kAbsent holds no text at all, while kEmpty is a text without
// characters, used for parameters a function does not have.
const Text kAbsent;
const Text kEmpty("");
const Text kOn("ON");
const Text kOff("OFF");
const Text kZeroing("PIC_CLRZERO");

// An index past the end of its list gives no text.
const Text& pick(List list, std::size_t index)
{
    return index < list.size() ? list[index] : kAbsent;
}

const Text& onOff(std::uint8_t flag)
{
    return flag ? kOn : kOff;
}

const Text& zeroing(std::uint8_t calFlag)
{
    return calFlag ? kZeroing : kEmpty;
}

// Overload wins over no data in the texts.
void mask(const ValueField& field, Text& shown)
{
    if (field.OlData)
        shown = "OL";
    else if (field.NoData)
        shown = "----";
}

void readingTexts(ReadingRecord& r)
{
    const ValueField& main = r.ValData1;
    const ValueField& second = r.ValData2;
    // Only the plain Rcd code takes this branch and blanks the second value. A reading taken in
    // Auto mode has been recoded to RcdAuto by now and shows both values through the general path
    // below.
    if (isFunction(r.iFunction, FunctionCode::Rcd)) {
        if (main.bLess)
            r.strValue1.assignJoined({">", *main.strValD1});
        else
            r.strValue1 = main.strValD1;
        // Masking comes after the ">" prefix, so it replaces the whole text: an overload shows
        // "OL", never ">OL".
        mask(main, r.strValue1);
        r.strUnit1 = main.strUnitD1;
        r.strValue2 = "";
        r.strUnit2 = "";
        return;
    }
    r.strValue1 = main.strValD1;
    r.strValue2 = second.strValD1;
    // A bounded voltage is shown as below the number, and the other readings on this path as above
    // it.
    if (main.bLess)
        r.strValue1.assignJoined({isFunction(r.iFunction, FunctionCode::VoltagePhase) ? "< " : "> ", *main.strValD1});
    mask(main, r.strValue1);
    mask(second, r.strValue2);
    r.strUnit1 = main.strUnitD1;
    r.strUnit2 = second.strUnitD1;
}

// Names are always texts; values may be absent.
void parameters(ReadingRecord& r, std::string_view f1Name, const Text& f1Value, std::string_view f2Name,
                const Text& f2Value, std::string_view f3Name, const Text& f3Value, std::string_view f4Name,
                const Text& f4Value)
{
    r.strF1Name = f1Name;
    r.strF1Value = f1Value;
    r.strF2Name = f2Name;
    r.strF2Value = f2Value;
    r.strF3Name = f3Name;
    r.strF3Value = f3Value;
    r.strF4Name = f4Name;
    r.strF4Value = f4Value;
}

void voltageTexts(ReadingRecord& r)
{
    // The N-PE number stands for the whole triplet: if it is the no-data value, all three texts
    // become dashes and the other two numbers are not looked at.
    if (r.dNpe == kNoDataValue) {
        r.strNpe = r.strLpe = r.strLn = "---";
        return;
    }
    NumberText::setFixed(r.strNpe, r.dNpe, 0);
    NumberText::setFixed(r.strLpe, r.dLpe, 0);
    NumberText::setFixed(r.strLn, r.dLn, 0);
}

void earthTexts(ReadingRecord& r)
{
    // The ZERO value stays empty whatever bCalFlag holds, unlike in the low-ohm and loop texts.
    parameters(r, "", kEmpty, "", kEmpty, "", kEmpty, "ZERO", kEmpty);
    r.bottompicIndex = 1;
}

void insulationTexts(ReadingRecord& r)
{
    parameters(r, "Terminal voltage", pick(kInsulationVoltages, r.iSubFunc), "Beeper", onOff(r.bBeepFlag), "Lock",
               onOff(r.bLockFlag), "Reference", pick(kInsulationReferences, r.iSubFuncF4));
    r.bottompicIndex = 0;
}

void lowOhmTexts(ReadingRecord& r)
{
    parameters(r, "Continuty", pick(kLowOhmRanges, r.iSubFunc), "Beeper", onOff(r.bBeepFlag), "", kEmpty, "ZERO",
               zeroing(r.bCalFlag));
    r.bottompicIndex = 0;
}

void voltagePhaseTexts(ReadingRecord& r)
{
    parameters(r, "V/Phase", pick(kVoltageModes, r.iSubFunc), "", kEmpty, "", kEmpty, "", kEmpty);
    voltageTexts(r);
}

void loopTexts(ReadingRecord& r)
{
    parameters(r, "Loop/PFC", pick(kLoopModes, r.iSubFunc), "Current", pick(kLoopCurrents, r.iSubFuncF2), "",
               kEmpty, "ZERO", zeroing(r.bCalFlag));
    if (r.ValData3.NoData)
        r.strUL = "UL:---- V";
    else
        NumberText::setFixed(r.strUL, r.dUl, 0, "UL:", " V");
    voltageTexts(r);
}

// Looks up in two steps: the mode picks a list, then iSubFuncF2 picks the current. Mode 4 (X5)
// with code 1 gives 100mA, and with code 3 no text, as that list has three entries.
const Text& ratedCurrent(const ReadingRecord& r)
{
    // The list of lists is indexed directly and not through pick(), so the mode needs its own
    // range check first.
    if (r.iSubFunc >= std::size(kCurrentsByMode))
        return kAbsent;
    return pick(kCurrentsByMode[r.iSubFunc], r.iSubFuncF2);
}

void rcdTexts(ReadingRecord& r)
{
    // Auto mode has no phase choice of its own, so the fourth parameter gets an empty name and
    // value, and iSubFuncF4 is ignored.
    const bool autoMode = isRcdMode(r.iSubFunc, RcdMode::Auto);
    parameters(r, "RCD", pick(kRcdModes, r.iSubFunc), "Trip current", ratedCurrent(r), "Type Of RCD",
               pick(kRcdTypes, r.iSubFuncF3), autoMode ? "" : "0°/180°",
               autoMode ? kEmpty : pick(kRcdPhases, r.iSubFuncF4));
    // The trailing spaces of the no-data forms are part of the texts.
    if (r.ValData2.NoData)
        r.strUF = "UF:--- ";
    else
        NumberText::setFixed(r.strUF, r.dUf, 1, "UF:");
    // The UL number is read from the bytes of value 4, so the no-data flag of that value decides
    // here.
    if (r.ValData4.NoData)
        r.strUL = "UL:--- ";
    else
        NumberText::setFixed(r.strUL, r.dUl, 0, "UL:");
    voltageTexts(r);
}

void functionTexts(ReadingRecord& r)
{
    switch (static_cast<FunctionCode>(r.iFunction)) {
    case FunctionCode::Earth: earthTexts(r); break;
    case FunctionCode::Insulation: insulationTexts(r); break;
    case FunctionCode::LowOhm: lowOhmTexts(r); break;
    case FunctionCode::VoltagePhase: voltagePhaseTexts(r); break;
    case FunctionCode::Loop: loopTexts(r); break;
    case FunctionCode::Rcd:
    case FunctionCode::RcdAuto: rcdTexts(r); break;
    default: break; // an undecoded frame has no parameter texts
    }
}

// Indicator bits 3..0 as a number n <= 3 pick the picture; a larger n leaves it.
void bottomPicture(ReadingRecord& r, std::uint8_t indicator)
{
    static constexpr std::uint8_t kPictures[] = {3, 2, 4, 5};
    // RcdAuto is not in this list, so an Auto reading keeps the picture index it came with, as do
    // the functions that set their own.
    if (!isFunction(r.iFunction, FunctionCode::VoltagePhase) && !isFunction(r.iFunction, FunctionCode::Loop) &&
        !isFunction(r.iFunction, FunctionCode::Rcd))
        return;
    // The upper bits of the byte carry flags and must be cut off: 0x42 gives n = 2 and picture 4,
    // while 0x45 gives n = 5 and changes nothing.
    const unsigned n = indicator & 0xF;
    if (n < std::size(kPictures))
        r.bottompicIndex = kPictures[n];
}

void functionTitle(ReadingRecord& r)
{
    switch (static_cast<FunctionCode>(r.iFunction)) {
    case FunctionCode::Earth: r.strfunction = "EARTH"; break;
    case FunctionCode::Insulation: r.strfunction = "INSULATION"; break;
    case FunctionCode::LowOhm: r.strfunction = "LOW OHM"; break;
    case FunctionCode::VoltagePhase:
        r.strfunction = r.iSubFunc == kPhaseMode ? "VOLTAGE/PHASE,Phase" : "VOLTAGE/PHASE,Voltage";
        break;
    case FunctionCode::Loop: r.strfunction = "LOOP/PFC"; break;
    case FunctionCode::Rcd:
    // The title is the mode text, such as "X1/2", and is absent when the mode code is unknown.
    case FunctionCode::RcdAuto: r.strfunction = r.strF1Value; break;
    default: break; // an undecoded frame keeps its title absent
    }
}
} // namespace

void DisplayStep::apply(ReadingRecord& record, std::uint8_t indicator)
{
    readingTexts(record);
    functionTexts(record);
    bottomPicture(record, indicator);
    functionTitle(record);
}

} // namespace norvalis
