/*
 * Feeds decoded readings to a DisplayModel and compares what it then shows and composes: visible
 * labels, trip times, highlighted function, alarm and the texts for a capture. Most cases are rows
 * of one table run by a single parameterised test. RCD Auto is the demanding part, because its
 * place in the sequence is kept in the globals rcdStep and lastRcdSubFunc, which outlive a model;
 * tests that depend on them reset the shared state first. The later tests check single methods,
 * the calls an observer gets, and that capture texts do not depend on when they are asked for.
 */
#include "live/model/DisplayModel.h"
#include "live/model/DisplayObserver.h"
#include "live/model/RcdSequence.h"
#include "platform/SharedState.h"
#include "tests/live/model/Readings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace norvalis {
namespace {

using namespace norvalis::test;

// Visible label sets, written out by name.
const std::string kReadings = "D1Value D1Unit D2Value D2Unit ";
// The blank at the end of each set lets sets be joined with +. Without it D2Unit and RCD1Value
// would run together into one name.
const std::string kMainReading = "D1Value D1Unit ";
// The value labels are kept apart from their rows' captions, because the model shows and hides
// them separately.
const std::string kTripTimes = "RCD1Value RCD2Value RCD3Value RCD4Value RCD5Value RCD6Value ";
const std::string kRows1to4 = "RCD1Row RCD1Angle RCD1Unit RCD2Row RCD2Angle RCD2Unit "
                              "RCD3Row RCD3Angle RCD3Unit RCD4Row RCD4Angle RCD4Unit ";
// Rows 5 and 6 have their own set since the 300mA cases show only the first four.
const std::string kRows5to6 = "RCD5Row RCD5Angle RCD5Unit RCD6Row RCD6Angle RCD6Unit ";

using TripTimes = std::array<std::string, 6>;
// An empty table cell holds one blank, not an empty text. The blank carries over into the composed
// text, as in "x1/2 0° : ms,".
const TripTimes kBlankTable = {" ", " ", " ", " ", " ", " "};
// Begins with a comma although each row piece already ends with one, so the full text has two
// commas in a row between the table and the voltages.
const std::string kAutoTail = ",L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V";
const std::string kAutoParameters = "Trip current=30mA,Type Of RCD=AC G";
const std::string kBlankAutoResults =
    "x1/2 0° : ms,x1/2 180°: ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms," + kAutoTail;

std::set<std::string> words(const std::string& text)
{
    // Splits at white space into a set, so neither the order nor a repeated name matters in a
    // comparison.
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::set<std::string> visibleLabels(const DisplayModel& model)
{
    std::set<std::string> names;
    // Goes through the whole label range, so a label that is shown by mistake fails a case just as
    // a missing one does.
    for (int i = 0; i < kDisplayLabelCount; ++i)
        if (!model.label(DisplayLabel(i)).hidden)
            names.insert(std::string(displayLabelName(DisplayLabel(i))));
    return names;
}

TripTimes tripTimes(const DisplayModel& model)
{
    TripTimes times;
    // Label rows count from 1 and the array from 0.
    for (int row = 1; row <= 6; ++row)
        times[row - 1] = model.label(rcdValueLabel(row)).text;
    return times;
}

// `count` flagged RCD Auto readings; reading i (1-based) shows values[i - 1], or "99" past them.
std::vector<ReadingRecord> flagged(int count, const std::vector<std::string>& values = {}, int current = 0)
{
    std::vector<ReadingRecord> readings;
    // The filler "99" appears in no expected table, so a reading that wrongly filled a row would
    // be noticed. With 14 readings and the 13 values below, reading 14 shows "99".
    for (int i = 0; i < count; ++i)
        readings.push_back(rcdAutoReading(true, i < int(values.size()) ? values[i] : "99", current));
    return readings;
}

// Trip times 15, 16, 20, 21, 9, 10 land on the 3rd, 5th, .., 13th flagged reading.
const std::vector<std::string> kSequenceValues = {"1", "2", "15", "3", "16", "4", "20",
                                                  "5", "21", "6", "9", "7", "10"};

// Joins runs of readings into one sequence, so a case can change the flag, the rated current or
// the function midway.
std::vector<ReadingRecord> concat(std::initializer_list<std::vector<ReadingRecord>> parts)
{
    std::vector<ReadingRecord> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The defaults describe a model with a blank table, no highlight, no alarm and a sequence at its
// start, so a case names only what differs.
struct Expected {
    std::string visible;
    TripTimes tripTimes = kBlankTable;
    // Only the labels listed here are compared. A case that leaves some out says nothing about
    // their texts.
    std::map<DisplayLabel, std::string> texts; // some label texts
    int highlight = 0;
    bool alarm = false;
    Text strfunction;
    Text parameters;
    Text results;
    // Step and current are compared after the last reading. They are globals, so a wrong value
    // here would also disturb the next model.
    int rcdStep = 0;
    int lastRcdSubFunc = 0;
};

// When a reading fills a row, that row's value becomes the only visible trip time: after the third
// reading just RCD1Value shows, after the thirteenth just RCD6Value. Clearing the table blanks the
// texts but leaves this visibility as it was, so the expected sets of later readings still name
// the row filled last.
struct SequenceCase {
    const char* name;
    std::vector<ReadingRecord> readings;
    Expected expected;
};

// GoogleTest prints the parameter of a failing case with this operator; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const SequenceCase& c)
{
    return out << c.name;
}

class DisplaySequence : public ::testing::TestWithParam<SequenceCase> {
protected:
    // A step left over from the case before would shift which reading fills which row.
    void SetUp() override { SharedState::resetAll(); }
};

TEST_P(DisplaySequence, showsAndComposes)
{
    const SequenceCase& c = GetParam();
    DisplayModel model;
    // Only the state after the last reading is compared, so a case that cares about an
    // intermediate state needs a shorter sequence of its own.
    for (const ReadingRecord& reading : c.readings)
        model.didReceive7310Data(reading, true);
    const Expected& e = c.expected;
    // Compared as a whole set, unlike the texts below, so each case must list its visible labels
    // completely.
    EXPECT_EQ(visibleLabels(model), words(e.visible));
    EXPECT_EQ(tripTimes(model), e.tripTimes);
    for (const auto& [label, text] : e.texts)
        EXPECT_EQ(model.label(label).text, text) << displayLabelName(label);
    EXPECT_EQ(model.highlight(), e.highlight);
    EXPECT_EQ(model.alarmShown(), e.alarm);
    EXPECT_EQ(model.strfunction(), e.strfunction);
    EXPECT_EQ(model.parameters(), e.parameters);
    EXPECT_EQ(model.results(), e.results);
    EXPECT_EQ(rcdStep, e.rcdStep);
    EXPECT_EQ(lastRcdSubFunc, e.lastRcdSubFunc);
}

// Also expected in a case where RCD Auto follows an earth reading: the reading labels are hidden
// there but keep their texts.
const std::map<DisplayLabel, std::string> kEarthTexts = {
    {DisplayLabel::D1Value, "0.35"}, {DisplayLabel::D1Unit, "Ω"},
    {DisplayLabel::D2Value, "12"}, {DisplayLabel::D2Unit, "mA"}};
// Readings that carry no main values empty these four texts, whether or not the labels stay
// visible.
const std::map<DisplayLabel, std::string> kBlankReadings = {
    {DisplayLabel::D1Value, ""}, {DisplayLabel::D1Unit, ""},
    {DisplayLabel::D2Value, ""}, {DisplayLabel::D2Unit, ""}};
// The captions "x1 " and "x5 " end in a blank and the composer adds another, so their pieces read
// "x1  0° :" with two blanks, while "x1/2 0° :" has one.
const std::map<DisplayLabel, std::string> kFixedTexts = {
    {DisplayLabel::RCD1Row, "x1/2"}, {DisplayLabel::RCD2Row, "x1/2"}, {DisplayLabel::RCD3Row, "x1 "},
    {DisplayLabel::RCD4Row, "x1 "}, {DisplayLabel::RCD5Row, "x5 "}, {DisplayLabel::RCD6Row, "x5 "},
    {DisplayLabel::RCD1Angle, "0° :"}, {DisplayLabel::RCD2Angle, "180°:"}, {DisplayLabel::RCD5Angle, "0° :"},
    {DisplayLabel::RCD6Angle, "180°:"}, {DisplayLabel::RCD1Unit, "ms"}, {DisplayLabel::RCD6Unit, "ms"}};

// Each flagged RCD Auto reading moves rcdStep on by one, and readings 3, 5, 7, 9, 11 and 13 fill
// rows 1 to 6. Reading 13 also sets the step back to 0, so reading 14 starts a new run: blank
// table, step 1. An unflagged reading sets the step to 0 but keeps the rows; the next flagged one
// clears them. A changed rated current clears the table without restarting, so three readings plus
// one at another current end at step 4. At 300mA rows 5 and 6 are hidden, yet row 5 is still
// written.
const SequenceCase kCases[] = {
    {"AtLoad", {}, {.visible = kTripTimes, .texts = kFixedTexts}},
    {"Earth", {earthReading()},
     {.visible = kReadings + kTripTimes, .texts = kEarthTexts, .highlight = 2, .strfunction = "EARTH",
      .parameters = "", .results = "0.35Ω,12mA"}},
    {"InsulationWorkedExample", {insulationReading()},
     {.visible = kReadings + kTripTimes,
      .texts = {{DisplayLabel::D1Value, "25.3"}, {DisplayLabel::D1Unit, "MΩ"}, {DisplayLabel::D2Value, "512"},
                {DisplayLabel::D2Unit, "V"}},
      .highlight = 1, .strfunction = "INSULATION",
      .parameters = "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ", .results = "25.3MΩ,512V"}},
    {"LowOhmNotZeroed", {lowOhmReading(false)},
     {.visible = kReadings + kTripTimes, .highlight = 3, .strfunction = "LOW OHM",
      .parameters = "Continuty=2.0Ω,Beeper=ON,ZERO=NG", .results = "0.12Ω,210mA"}},
    {"LowOhmZeroed", {lowOhmReading(true)},
     {.visible = kReadings + kTripTimes, .highlight = 3, .strfunction = "LOW OHM",
      .parameters = "Continuty=2.0Ω,Beeper=ON,ZERO=OK", .results = "0.12Ω,210mA"}},
    {"VoltagePhase", {voltageReading()},
     {.visible = kReadings + kTripTimes, .highlight = 4, .strfunction = "VOLTAGE/PHASE,Voltage",
      .parameters = "V/Phase=L-PE", .results = "230V,50.0HZ,L-PE=231V,N-PE=2V,L-N=229V"}},
    {"LoopPfc", {loopReading()},
     {.visible = kReadings + kTripTimes, .highlight = 5, .strfunction = "LOOP/PFC",
      .parameters = "Loop/PFC=L-PE,Current=NO Trip,ZERO=OK",
      .results = "0.48Ω,479A,L-PE=231V,N-PE=2V,L-N=229V,UL:50 V"}},
    {"RcdSingleWorkedExample", {rcdSingleReading()},
     {.visible = kMainReading, .texts = {{DisplayLabel::D1Value, "25.3"}, {DisplayLabel::D1Unit, "mS"}},
      .highlight = 6, .strfunction = "X1", .parameters = kAutoParameters,
      .results = "Phase=180°,25.3mS,L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V"}},
    {"RcdSingleAfterEarth", {earthReading(), rcdSingleReading()},
     {.visible = kMainReading, .texts = {{DisplayLabel::D1Value, "25.3"}, {DisplayLabel::D2Value, "12"}},
      .highlight = 6, .strfunction = "X1", .parameters = kAutoParameters,
      .results = "Phase=180°,25.3mS,L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V"}},
    {"RcdAutoFirstFlaggedReading", flagged(1),
     {.visible = kRows1to4 + kRows5to6 + kTripTimes, .texts = kBlankReadings, .highlight = 6,
      .strfunction = "Auto", .parameters = kAutoParameters, .results = kBlankAutoResults, .rcdStep = 1}},
    {"RcdAutoThirdReadingFillsRow1", flagged(3, {"7", "8", "9"}),
     {.visible = kRows1to4 + kRows5to6 + "RCD1Value", .tripTimes = {"9", " ", " ", " ", " ", " "},
      .highlight = 6, .strfunction = "Auto", .parameters = kAutoParameters,
      .results = "x1/2 0° :9ms,x1/2 180°: ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms," + kAutoTail,
      .rcdStep = 3}},
    {"RcdAutoFullSequenceWorkedExample", flagged(13, kSequenceValues),
     {.visible = kRows1to4 + kRows5to6 + "RCD6Value", .tripTimes = {"15", "16", "20", "21", "9", "10"},
      .highlight = 6, .strfunction = "Auto", .parameters = kAutoParameters,
      .results = "x1/2 0° :15ms,x1/2 180°:16ms,x1  0° :20ms,x1  180°:21ms,x5  0° :9ms,x5  180°:10ms,"
                 ",L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V",
      .rcdStep = 0}},
    {"RcdAutoHeldPastSequenceClearsTable", flagged(14, kSequenceValues),
     {.visible = kRows1to4 + kRows5to6 + "RCD6Value", .highlight = 6, .strfunction = "Auto",
      .parameters = kAutoParameters, .results = kBlankAutoResults, .rcdStep = 1}},
    {"RcdAutoInterruptedKeepsRows",
     concat({flagged(5, {"1", "2", "15", "3", "16"}), {rcdAutoReading(false, "4")}}),
     {.visible = kRows1to4 + kRows5to6 + "RCD2Value", .tripTimes = {"15", "16", " ", " ", " ", " "},
      .highlight = 6, .strfunction = "Auto", .parameters = kAutoParameters,
      .results = "x1/2 0° :15ms,x1/2 180°:16ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms," + kAutoTail,
      .rcdStep = 0}},
    {"RcdAutoRestartClearsThenRefills",
     concat({flagged(5, {"1", "2", "15", "3", "16"}), {rcdAutoReading(false, "4")}, flagged(3, {"5", "6", "33"})}),
     {.visible = kRows1to4 + kRows5to6 + "RCD1Value", .tripTimes = {"33", " ", " ", " ", " ", " "},
      .highlight = 6, .strfunction = "Auto", .parameters = kAutoParameters,
      .results = "x1/2 0° :33ms,x1/2 180°: ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms," + kAutoTail,
      .rcdStep = 3}},
    {"RcdAutoRatedCurrentChangeClearsTable", concat({flagged(3, {"1", "2", "15"}), flagged(1, {}, 1)}),
     {.visible = kRows1to4 + kRows5to6 + "RCD1Value", .highlight = 6, .strfunction = "Auto",
      .parameters = "Trip current=100mA,Type Of RCD=AC G", .results = kBlankAutoResults, .rcdStep = 4,
      .lastRcdSubFunc = 1}},
    {"RcdAutoFourRowCurrentHidesRows5And6", flagged(3, {"1", "2", "15"}, 2),
     {.visible = kRows1to4 + "RCD1Value", .tripTimes = {"15", " ", " ", " ", " ", " "}, .highlight = 6,
      .strfunction = "Auto", .parameters = "Trip current=300mA,Type Of RCD=AC G",
      .results = "x1/2 0° :15ms,x1/2 180°: ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms," + kAutoTail,
      .rcdStep = 3, .lastRcdSubFunc = 2}},
    {"RcdAutoFourRowCurrentStillWritesRow5", flagged(11, kSequenceValues, 2),
     {.visible = kRows1to4 + "RCD5Value", .tripTimes = {"15", "16", "20", "21", "9", " "}, .highlight = 6,
      .strfunction = "Auto", .parameters = "Trip current=300mA,Type Of RCD=AC G",
      .results = "x1/2 0° :15ms,x1/2 180°:16ms,x1  0° :20ms,x1  180°:21ms,x5  0° :9ms,x5  180°: ms," + kAutoTail,
      .rcdStep = 11, .lastRcdSubFunc = 2}},
    {"RcdAutoNoDataRowPiece", flagged(3, {"1", "2", "----"}),
     {.visible = kRows1to4 + kRows5to6 + "RCD1Value", .tripTimes = {"----", " ", " ", " ", " ", " "},
      .highlight = 6, .strfunction = "Auto", .parameters = kAutoParameters,
      .results = "x1/2 0° :ms,x1/2 180°: ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms," + kAutoTail,
      .rcdStep = 3}},
    {"EarthToRcdAutoHidesReadings", {earthReading(), rcdAutoReading(false, "5")},
     {.visible = kRows1to4 + kRows5to6 + kTripTimes, .texts = kEarthTexts, .highlight = 6,
      .strfunction = "Auto", .parameters = kAutoParameters, .results = kBlankAutoResults}},
    {"RcdSingleToRcdAutoBlanksTable",
     concat({flagged(3, {"1", "2", "15"}), {rcdSingleReading(), rcdAutoReading(false, "5")}}),
     {.visible = kRows1to4 + kRows5to6, .highlight = 6, .strfunction = "Auto", .parameters = kAutoParameters,
      .results = kBlankAutoResults}},
    {"RcdAutoToEarth", concat({flagged(3, {"1", "2", "15"}), {earthReading()}}),
     {.visible = kReadings + "RCD1Value", .texts = kEarthTexts, .highlight = 2, .strfunction = "EARTH",
      .parameters = "", .results = "0.35Ω,12mA", .rcdStep = 3}},
    {"UndecodedAfterInsulation", {insulationReading(), ReadingRecord{}},
     {.visible = kReadings + kTripTimes, .texts = kBlankReadings,
      .parameters = "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ", .results = ""}},
    {"UndecodedAfterRcdSingleShowsReadings", {rcdSingleReading(), ReadingRecord{}},
     {.visible = kReadings, .texts = kBlankReadings, .parameters = kAutoParameters, .results = ""}},
    {"AlarmShown", {withAlarm(earthReading())},
     {.visible = kReadings + kTripTimes, .highlight = 2, .alarm = true, .strfunction = "EARTH",
      .parameters = "", .results = "0.35Ω,12mA"}},
    {"AlarmHiddenAgain", {withAlarm(earthReading()), earthReading()},
     {.visible = kReadings + kTripTimes, .highlight = 2, .strfunction = "EARTH", .parameters = "",
      .results = "0.35Ω,12mA"}},
};

// The case name becomes the end of the test's name, so names must be unique and contain only
// letters and digits. Cases can then be selected by name instead of by index.
INSTANTIATE_TEST_SUITE_P(Readings, DisplaySequence, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A test's reset reaches the RCD Auto values, as the module registered it.
TEST(DisplayModel, sharedResetStartsTheRcdSequenceAgain)
{
    // Both start away from zero, so the checks pass only if resetAll() really reaches them.
    rcdStep = 5;
    lastRcdSubFunc = 2;
    SharedState::resetAll();
    EXPECT_EQ(rcdStep, 0);
    EXPECT_EQ(lastRcdSubFunc, 0);
}

TEST(DisplayModel, absentRecordTextsComposeAsEmpty)
{
    SharedState::resetAll();
    ReadingRecord reading = insulationReading();
    // With the third parameter's text and the second unit missing, the surrounding text stays:
    // "Lock=" is followed directly by its comma, and 512 ends without a V.
    reading.strF3Value.reset();
    reading.strUnit2.reset();
    DisplayModel model;
    model.didReceive7310Data(reading, true);
    EXPECT_EQ(model.parameters(), "Terminal voltage=500,Beeper=OFF,Lock=,Reference=0.5MΩ");
    EXPECT_EQ(model.results(), "25.3MΩ,512");
    EXPECT_EQ(model.label(DisplayLabel::D2Unit).text, "");
}

TEST(DisplayModel, functionCodeOutsideTheTableKeepsParameters)
{
    SharedState::resetAll();
    ReadingRecord odd = earthReading();
    // Only the code is changed, so the record still carries the earth texts. The function name
    // therefore stays EARTH, while highlight, parameters and results go by the code.
    odd.iFunction = '8';
    DisplayModel model;
    // Comes first to leave parameters behind. The unknown code composes none of its own, and those
    // of the insulation reading must survive while the results become empty.
    model.didReceive7310Data(insulationReading(), true);
    model.didReceive7310Data(odd, true);
    EXPECT_EQ(model.highlight(), 0);
    EXPECT_EQ(model.strfunction(), "EARTH");
    EXPECT_EQ(model.results(), "");
    EXPECT_EQ(model.parameters(), "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ");
}

TEST(DisplayModel, disconnectHidesReadingsButKeepsTripTimes)
{
    SharedState::resetAll();
    DisplayModel model;
    // Three flagged readings are needed because the first two fill no row; the third puts 15 into
    // row 1.
    for (const ReadingRecord& reading : flagged(3, {"1", "2", "15"}))
        model.didReceive7310Data(withAlarm(reading), true);
    // A status of 1 leaves the display as it is, which shows that the changes below come from the
    // status 0.
    model.viewStatus(1);
    EXPECT_TRUE(model.alarmShown());
    EXPECT_EQ(model.highlight(), 6);
    model.viewStatus(0);
    // Even the row captions disappear. The value of the row filled last stays visible, and its
    // text is still there.
    EXPECT_EQ(visibleLabels(model), words("RCD1Value"));
    EXPECT_EQ(tripTimes(model)[0], "15");
    EXPECT_FALSE(model.alarmShown());
    EXPECT_EQ(model.highlight(), 0);
}

TEST(DisplayModel, groupsOutsideOneToFiveDoNothing)
{
    DisplayModel model;
    const auto before = visibleLabels(model);
    // Covers both neighbours of the valid range as well as a negative and a large number.
    for (int group : {0, 6, -1, 100})
        model.setHiddenLable(group, false);
    EXPECT_EQ(visibleLabels(model), before);
    model.setHiddenLable(2, false);
    // Group 2 adds the main reading's two labels to the trip times, which are visible from the
    // start.
    EXPECT_EQ(visibleLabels(model), words(kMainReading + kTripTimes));
}

TEST(DisplayModel, titleColorByFunctionCode)
{
    // The codes are characters, so the number 1 is not '1'. The first two are crossed: '1' lights
    // label 2 and '2' lights label 1. '6' and '7' share label 6. The last two, 305 and -202, have
    // the low bytes of '1' and '6', so they would light a label if the code were cut down to a
    // char.
    const std::pair<int, int> codes[] = {{'1', 2}, {'2', 1}, {'3', 3}, {'4', 4}, {'5', 5},
                                         {'6', 6}, {'7', 6}, {0, 0}, {'0', 0}, {'8', 0}, {1, 0},
                                         {0x100 + '1', 0}, {-0x100 + '6', 0}};
    // One model serves all codes, so the 0 that follows '7' also shows that an unknown code turns
    // the earlier highlight off.
    DisplayModel model;
    for (const auto& [code, label] : codes) {
        model.setTitleColor(code);
        EXPECT_EQ(model.highlight(), label) << "code " << code;
    }
}

TEST(DisplayModel, rcdRowPiece)
{
    // Exactly four dashes count as no data and leave nothing before "ms". Three dashes and a
    // single blank are passed through as they are, as the other checks show.
    EXPECT_EQ(DisplayModel::getRCDResult("15", "x1/2", "0° :"), "x1/2 0° :15ms,");
    EXPECT_EQ(DisplayModel::getRCDResult("----", "x1/2", "0° :"), "x1/2 0° :ms,");
    EXPECT_EQ(DisplayModel::getRCDResult(" ", "x5 ", "180°:"), "x5  180°: ms,");
    EXPECT_EQ(DisplayModel::getRCDResult("---", "x1 ", "0° :"), "x1  0° :---ms,");
}

// Records what the model reports, in order.
class ChangeLog : public DisplayObserver {
public:
    void labelChanged(DisplayLabel label) override { changes.push_back(std::string(displayLabelName(label))); }
    void highlightChanged(int functionLabel) override { changes.push_back("fun" + std::to_string(functionLabel)); }
    void alarmChanged(bool shown) override { changes.push_back(shown ? "alarm on" : "alarm off"); }
    // One list for all three kinds of call, so their order relative to each other is checked too.
    std::vector<std::string> changes;
};

TEST(DisplayModel, observerHearsEachRealChangeOnce)
{
    DisplayModel model;
    ChangeLog log;
    model.setObserver(&log);
    // Each of the four reading labels is reported twice, because two things about it change: it
    // becomes visible and it gets its text.
    model.didReceive7310Data(withAlarm(earthReading()), true);
    EXPECT_EQ(log.changes, (std::vector<std::string>{"fun2", "alarm on", "D1Value", "D1Unit", "D2Value", "D2Unit",
                                                     "D1Value", "D1Unit", "D2Value", "D2Unit"}));
    log.changes.clear();
    // The same reading again changes nothing, so the observer must not be called at all.
    model.didReceive7310Data(withAlarm(earthReading()), true);
    EXPECT_TRUE(log.changes.empty());
    ReadingRecord next = earthReading();
    // Differs from the reading before in the first value and in having no alarm, so exactly these
    // two changes may be reported.
    next.strValue1 = "0.36";
    model.didReceive7310Data(next, true);
    EXPECT_EQ(log.changes, (std::vector<std::string>{"alarm off", "D1Value"}));
}

// The capture texts are composed when asked for. Asked for after any number of readings and
// other changes, they must be those of the last reading, with the trip times it left: the same
// texts as when asked for right after every step.
TEST(DisplayModel, captureTextsAskedForLateAreThoseComposedAtOnce)
{
    using Step = std::function<void(DisplayModel&)>;
    // The step holds its own copy of the reading, because it runs long after this call and many
    // times over.
    const auto reading = [](ReadingRecord r) { return Step([r](DisplayModel& m) { m.didReceive7310Data(r, true); }); };
    const auto readings = [&](const std::vector<ReadingRecord>& rs) {
        std::vector<Step> steps;
        for (const ReadingRecord& r : rs)
            steps.push_back(reading(r));
        return steps;
    };
    const Step clearTimes = [](DisplayModel& m) { m.ClearRCDValue(); };
    const Step clearData = [](DisplayModel& m) { m.ClearData(); };
    const Step disconnect = [](DisplayModel& m) { m.viewStatus(0); };
    ReadingRecord odd = earthReading();
    odd.iFunction = '8';
    // The steps mix complete and broken RCD runs, cleared tables, undecoded readings, an unknown
    // code and disconnects. Each of them could change something that a text composed later still
    // needs.
    std::vector<Step> steps = readings(flagged(5, {"1", "2", "15", "3", "16"}));
    for (const std::vector<Step>& more :
         {std::vector<Step>{clearTimes, reading(rcdAutoReading(true, "17")), disconnect},
          readings(concat({flagged(4, {"1", "2", "15", "3"}, 1), {ReadingRecord{}, insulationReading(), odd}})),
          std::vector<Step>{clearData, reading(rcdSingleReading()), clearData, reading(ReadingRecord{})},
          readings(concat({flagged(3, {"1", "2", "15"}), {earthReading(), rcdAutoReading(false, "5")}})),
          std::vector<Step>{reading(loopReading()), clearTimes, reading(voltageReading()), disconnect}})
        steps.insert(steps.end(), more.begin(), more.end());

    SharedState::resetAll();
    // Asks for both texts after every step, which gives the reference: composed[i] holds the
    // parameters and the results after step i.
    DisplayModel atOnce;
    std::vector<std::pair<Text, Text>> composed;
    for (const Step& step : steps) {
        step(atOnce);
        composed.emplace_back(atOnce.parameters(), atOnce.results());
    }
    // Replays the steps from the beginning for each possible end, and the new model is asked for
    // its texts only once, after the last step. With 28 steps this makes 406 calls.
    for (std::size_t last = 0; last < steps.size(); ++last) {
        // The sequence step is a global, so without this each replay would begin where the one
        // before it stopped.
        SharedState::resetAll();
        DisplayModel late;
        for (std::size_t i = 0; i <= last; ++i)
            steps[i](late);
        // Here the results are asked for before the parameters, the reverse of the first run, so
        // neither text may depend on the other having been composed first.
        EXPECT_EQ(late.results(), composed[last].second) << "after step " << last;
        EXPECT_EQ(late.parameters(), composed[last].first) << "after step " << last;
    }
    // Checks the reference itself, since two runs that were wrong in the same way would agree.
    // After the first five readings row 1 holds 15 from the third and row 2 holds 16 from the
    // fifth.
    EXPECT_EQ(composed[4].second, "x1/2 0° :15ms,x1/2 180°:16ms,x1  0° : ms,x1  180°: ms,x5  0° : ms,x5  180°: ms,"
                                  "," + kAutoTail.substr(1));
}

} // namespace
} // namespace norvalis
