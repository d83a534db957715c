/*
 * Builds ready-made ReadingRecord values, so display and capture tests can run without encoding
 * and decoding frames. Each reading starts from a default record, and small helpers fill its
 * groups of texts: parameter pairs, readings with units, and supply voltages. Fields a builder
 * does not touch keep the record's defaults. The expected texts in the tests are spelled out from
 * these values, so changing one here means changing those too.
 */
#include "tests/live/model/Readings.h"

namespace norvalis::test {

namespace {
// Position matters as well as name: an unused pair is passed as empty texts so that ZERO stays in
// the fourth pair for earth, low ohm and loop.
void setParameters(ReadingRecord& r, const char* f1n, const char* f1v, const char* f2n, const char* f2v,
                   const char* f3n, const char* f3v, const char* f4n, const char* f4v)
{
    r.strF1Name = f1n;
    r.strF1Value = f1v;
    r.strF2Name = f2n;
    r.strF2Value = f2v;
    r.strF3Name = f3n;
    r.strF3Value = f3v;
    r.strF4Name = f4n;
    r.strF4Value = f4v;
}

void setReadings(ReadingRecord& r, const char* v1, const char* u1, const char* v2, const char* u2)
{
    r.strValue1 = v1;
    r.strUnit1 = u1;
    r.strValue2 = v2;
    r.strUnit2 = u2;
}

void setVoltages(ReadingRecord& r, const char* lpe, const char* npe, const char* ln)
{
    r.strLpe = lpe;
    r.strNpe = npe;
    r.strLn = ln;
}

ReadingRecord rcdBase(char function, const char* mode)
{
    ReadingRecord r;
    // Stores the character code, so '6' is kept as 54 and not as the number 6.
    r.iFunction = static_cast<std::uint8_t>(function);
    r.strfunction = mode;
    setVoltages(r, "230", "0", "230"); // the worked examples' supply
    // These two texts carry their own label but no unit, unlike loopReading, whose strUL already
    // ends in V.
    r.strUF = "UF:12.5";
    r.strUL = "UL:50";
    return r;
}
} // namespace

ReadingRecord earthReading()
{
    ReadingRecord r;
    r.iFunction = '1';
    r.strfunction = "EARTH";
    // ZERO has a name but an empty value, the same form lowOhmReading gives when not zeroed.
    setParameters(r, "", "", "", "", "", "", "ZERO", "");
    setReadings(r, "0.35", "Ω", "12", "mA");
    return r;
}

ReadingRecord insulationReading()
{
    ReadingRecord r;
    r.iFunction = '2';
    r.strfunction = "INSULATION";
    setParameters(r, "Terminal voltage", "500", "Beeper", "OFF", "Lock", "ON", "Reference", "0.5MΩ");
    setReadings(r, "25.3", "MΩ", "512", "V");
    return r;
}

ReadingRecord lowOhmReading(bool zeroed)
{
    ReadingRecord r;
    r.iFunction = '3';
    r.strfunction = "LOW OHM";
    setParameters(r, "Continuty", "2.0Ω", "Beeper", "ON", "", "", "ZERO", zeroed ? "PIC_CLRZERO" : "");
    setReadings(r, "0.12", "Ω", "210", "mA");
    return r;
}

ReadingRecord voltageReading()
{
    ReadingRecord r;
    r.iFunction = '4';
    r.strfunction = "VOLTAGE/PHASE,Voltage";
    setParameters(r, "V/Phase", "L-PE", "", "", "", "", "", "");
    setReadings(r, "230", "V", "50.0", "HZ");
    // The supply voltages differ slightly from the main 230, so mixing up L-PE or L-N with the
    // main reading changes the capture text.
    setVoltages(r, "231", "2", "229");
    return r;
}

ReadingRecord loopReading()
{
    ReadingRecord r;
    r.iFunction = '5';
    r.strfunction = "LOOP/PFC";
    setParameters(r, "Loop/PFC", "L-PE", "Current", "NO Trip", "", "", "ZERO", "PIC_CLRZERO");
    setReadings(r, "0.48", "Ω", "479", "A");
    setVoltages(r, "231", "2", "229");
    r.strUL = "UL:50 V";
    return r;
}

ReadingRecord rcdSingleReading()
{
    ReadingRecord r = rcdBase('6', "X1");
    r.iSubFunc = 2;
    setParameters(r, "RCD", "X1", "Trip current", "30mA", "Type Of RCD", "AC G", "0°/180°", "180°");
    setReadings(r, "25.3", "mS", "", "");
    return r;
}

// The rated current is set twice, as an index and as text, and the two must agree: index 1 goes
// with 100mA. Pass 0 to 3, since beyond that the text wraps round while the stored index does not.
ReadingRecord rcdAutoReading(bool test, const std::string& value, int ratedCurrent)
{
    static const char* const currents[] = {"30mA", "100mA", "300mA", "500mA"};
    ReadingRecord r = rcdBase('7', "Auto");
    r.bTest = test ? 1 : 0;
    r.iSubFuncF2 = static_cast<std::uint8_t>(ratedCurrent);
    setParameters(r, "RCD", "Auto", "Trip current", currents[ratedCurrent % 4], "Type Of RCD", "AC G", "", "");
    setReadings(r, "", "mS", "12.5", "mA");
    // Set after setReadings, which takes C strings and has just put an empty text in this slot.
    r.strValue1 = value;
    return r;
}

// Works on its own copy, so the caller's record keeps its alarm flag.
ReadingRecord withAlarm(ReadingRecord record)
{
    record.bAlarmFlag = 1;
    return record;
}

} // namespace norvalis::test
