/*
 * Turns each reading into label texts, visibility, a highlight and an alarm flag, and notifies the
 * observer only when a value really changes. didReceive7310Data picks one of three presenters by
 * function code, then keeps a copy of the fields the capture texts need. Those texts are built
 * from the copy later, on the first request or just before a trip time of an RCD Auto reading is
 * overwritten. Because that late build reads the trip-time labels, changes to them have to go
 * through setText.
 */
#include "live/model/DisplayModel.h"

#include "live/model/DisplayObserver.h"
#include "live/model/RcdSequence.h"
#include "frame/FunctionCode.h"

#include <initializer_list>
#include <utility>

namespace norvalis {

namespace {

constexpr const char* kRowTexts[kRcdRowCount] = {"x1/2", "x1/2", "x1 ", "x1 ", "x5 ", "x5 "};
constexpr const char* kAngleTexts[kRcdRowCount] = {"0° :", "180°:", "0° :", "180°:", "0° :", "180°:"};
constexpr const char* kFunctionTitles[6] = {"INSULATION", "RE", "LOW OHM", "V", "LOOP/PFC", "RCD"};

// The sequence runs over 13 flagged readings: 1 clears the table, 3, 5, .., 13 fill rows 1..6.
constexpr int kLastRcdStep = 13;
// Rated current indexes from this one on have no x5 tests: rows 5 and 6 are not used.
constexpr int kFirstFourRowCurrent = 2;

constexpr DisplayLabel kGroupReadings[] = {DisplayLabel::D1Value, DisplayLabel::D1Unit,
                                           DisplayLabel::D2Value, DisplayLabel::D2Unit};

// An absent record text reads as "" in labels and capture texts alike.
std::string s(const Text& text)
{
    return text.value_or(std::string());
}

std::string pair(const Text& name, const Text& value)
{
    return s(name) + "=" + s(value);
}

// An empty piece keeps its comma, so later pieces hold their position: "a", "" and "b" give
// "a,,b".
std::string joined(std::initializer_list<std::string> pieces)
{
    std::string out;
    bool first = true;
    for (const std::string& piece : pieces) {
        if (!first)
            out += ",";
        out += piece;
        first = false;
    }
    return out;
}

// The zeroing state; an absent zeroing text counts as not zeroed.
std::string zero(const DisplayModel::CaptureSource& r)
{
    return s(r.strF4Name) + "=" + (s(r.strF4Value).empty() ? "NG" : "OK");
}

// The comma stays when the second reading is absent: "12" and "V" alone give "12V,".
std::string readings(const DisplayModel::CaptureSource& r)
{
    return s(r.strValue1) + s(r.strUnit1) + "," + s(r.strValue2) + s(r.strUnit2);
}

std::string voltages(const DisplayModel::CaptureSource& r)
{
    return "L-PE=" + s(r.strLpe) + "V,N-PE=" + s(r.strNpe) + "V,L-N=" + s(r.strLn) + "V";
}

// The range test relies on the six RCD value labels standing next to each other in the enum.
bool isTripTimeLabel(DisplayLabel which)
{
    return which >= rcdValueLabel(1) && which <= rcdValueLabel(kRcdRowCount);
}

std::string rcdTail(const DisplayModel::CaptureSource& r)
{
    return voltages(r) + "," + s(r.strUF) + "V," + s(r.strUL) + "V";
}

} // namespace

const char* DisplayModel::rcdRowText(int row)
{
    return kRowTexts[row - 1];
}

const char* DisplayModel::rcdAngleText(int row)
{
    return kAngleTexts[row - 1];
}

// The label must be 1..6. A highlight of 0 means none and has no title, so callers must not pass
// it on.
const char* DisplayModel::functionTitle(int functionLabel)
{
    return kFunctionTitles[functionLabel - 1];
}

DisplayModel::DisplayModel()
{
    for (int row = 1; row <= kRcdRowCount; ++row) {
        labels_[index(rcdRowLabel(row))].text = rcdRowText(row);
        labels_[index(rcdAngleLabel(row))].text = rcdAngleText(row);
        labels_[index(rcdUnitLabel(row))].text = kRcdUnitText;
    }
    // Groups 1, 3 and 4 hide the readings and the fixed row texts. The trip times stay visible but
    // blank. No observer is set yet, so nothing is notified.
    setHiddenLable(1, true);
    setHiddenLable(3, true);
    setHiddenLable(4, true);
    ClearRCDValue();
}

// Rewriting the same text returns early, with no composing and no notification. Otherwise pending
// RCD Auto texts are composed while the label still holds its old trip time.
void DisplayModel::setText(DisplayLabel which, std::string text)
{
    Label& target = labels_[index(which)];
    if (target.text == text)
        return;
    // An RCD Auto reading's results hold the trip times as it left them.
    if (composePending_ && isTripTimeLabel(which) &&
        static_cast<FunctionCode>(toCompose_.iFunction) == FunctionCode::RcdAuto)
        compose();
    target.text = std::move(text);
    if (observer_)
        observer_->labelChanged(which);
}

void DisplayModel::setHidden(DisplayLabel which, bool hidden)
{
    Label& target = labels_[index(which)];
    if (target.hidden == hidden)
        return;
    target.hidden = hidden;
    if (observer_)
        observer_->labelChanged(which);
}

void DisplayModel::setAlarm(bool shown)
{
    if (alarmShown_ == shown)
        return;
    alarmShown_ = shown;
    if (observer_)
        observer_->alarmChanged(shown);
}

void DisplayModel::setTitleColor(int code)
{
    // The strip runs insulation, earth, low-ohm, ..., while the codes number earth first.
    int highlight = 0;
    // Only a byte can be a code; a larger number must not wrap onto one.
    const auto function = code >= 0 && code <= 0xFF ? static_cast<FunctionCode>(code) : FunctionCode{};
    switch (function) {
    case FunctionCode::Earth: highlight = 2; break;
    case FunctionCode::Insulation: highlight = 1; break;
    case FunctionCode::LowOhm: highlight = 3; break;
    case FunctionCode::VoltagePhase: highlight = 4; break;
    case FunctionCode::Loop: highlight = 5; break;
    case FunctionCode::Rcd:
    case FunctionCode::RcdAuto: highlight = 6; break;
    default: break; // no function: nothing highlighted
    }
    if (highlight_ == highlight)
        return;
    highlight_ = highlight;
    if (observer_)
        observer_->highlightChanged(highlight);
}

// Group 1 is both readings, 2 the first reading alone, 3 the fixed texts of rows 1 to 4, 4 those
// of rows 5 and 6, and 5 the six trip times.
void DisplayModel::setHiddenLable(int group, bool hidden)
{
    switch (group) {
    case 1:
        for (DisplayLabel which : kGroupReadings)
            setHidden(which, hidden);
        break;
    case 2:
        setHidden(DisplayLabel::D1Value, hidden);
        setHidden(DisplayLabel::D1Unit, hidden);
        // The second reading is hidden whatever was asked for. presentReading later takes that as
        // the sign that its own layout must be restored.
        setHidden(DisplayLabel::D2Value, true);
        setHidden(DisplayLabel::D2Unit, true);
        break;
    case 3:
    case 4:
        for (int row = group == 3 ? 1 : 5; row <= (group == 3 ? 4 : 6); ++row) {
            setHidden(rcdRowLabel(row), hidden);
            setHidden(rcdAngleLabel(row), hidden);
            setHidden(rcdUnitLabel(row), hidden);
        }
        break;
    case 5:
        for (int row = 1; row <= kRcdRowCount; ++row)
            setHidden(rcdValueLabel(row), hidden);
        break;
    default:
        break;
    }
}

void DisplayModel::ClearRCDValue()
{
    for (int row = 1; row <= kRcdRowCount; ++row)
        setText(rcdValueLabel(row), kBlankTripTime);
}

void DisplayModel::ClearData()
{
    // Composing first sets the parameters of a pending reading and drops the pending flag. Without
    // it a later request would compose and replace the empty results.
    compose();
    results_ = std::string();
}

std::string DisplayModel::getRCDResult(const std::string& t, const std::string& m, const std::string& a)
{
    // "----" is a reading's no-data mark; the row then shows no time, only its unit.
    const std::string time = t == "----" ? std::string() : t;
    // With "25", "x1 " and "0° :" this gives "x1  0° :25ms,"; with "----" it gives "x1  0° :ms,".
    // A blank trip time is not the no-data mark, so its space is kept.
    return m + " " + a + time + "ms,";
}

void DisplayModel::viewStatus(int state)
{
    if (state != 0)
        return;
    setAlarm(false);
    // Group 5 is left out, so trip times keep both text and visibility.
    for (int group = 1; group <= 4; ++group)
        setHiddenLable(group, true);
    setTitleColor(0);
}

void DisplayModel::didReceive7310Data(const ReadingRecord& record, bool)
{
    setTitleColor(record.iFunction);
    setAlarm(record.bAlarmFlag == 1);
    strfunction_ = record.strfunction;
    intfunctions_ = record.iFunction;
    if (isFunction(record.iFunction, FunctionCode::RcdAuto))
        presentRcdAuto(record);
    else if (isFunction(record.iFunction, FunctionCode::Rcd))
        presentRcdSingle(record);
    else
        presentReading(record);
    // This has to follow the presenters. While they write labels, setText may still compose the
    // previous RCD Auto reading from toCompose_; taking the new record earlier would mix its
    // fields with the old trip times.
    if (composesCaptureTexts(record.iFunction)) {
        // Both texts come from this reading: those of an earlier one are never needed.
        toCompose_.take(record);
        composePending_ = true;
    } else {
        // The results become empty, while the parameters of the last reading that had capture
        // texts remain.
        ClearData();
    }
}

void DisplayModel::presentRcdAuto(const ReadingRecord& record)
{
    // A visible D1Value means another kind of reading was on show, so trip times left from before
    // it are blanked.
    if (!hidden(DisplayLabel::D1Value)) {
        ClearRCDValue();
        setHiddenLable(1, true);
    }
    // Times measured under another sub-function must not share a table with the new ones.
    // lastRcdSubFunc and rcdStep are declared outside this class, and constructing a model does
    // not reset them.
    if (record.iSubFuncF2 != lastRcdSubFunc)
        ClearRCDValue();
    lastRcdSubFunc = record.iSubFuncF2;
    setHiddenLable(3, false);
    // Indexes 0 and 1 show all six rows; from 2 on only rows 1 to 4 show.
    setHiddenLable(4, record.iSubFuncF2 >= kFirstFourRowCurrent);
    stepRcdTable(record);
}

void DisplayModel::stepRcdTable(const ReadingRecord& record)
{
    // A reading without the test flag sets the count back to 0 but leaves the table as it is, so
    // the next flagged reading is step 1 and clears it.
    int step = record.bTest == 1 ? rcdStep + 1 : 0;
    if (step > kLastRcdStep)
        step = 0;
    rcdStep = step;
    if (step == 1) {
        ClearRCDValue();
    } else if (step >= 3 && step % 2 == 1) {
        // Step 3 gives row 1, step 5 row 2 and step 13 row 6. Even steps write nothing.
        const DisplayLabel tripTime = rcdValueLabel((step - 1) / 2);
        setText(tripTime, s(record.strValue1));
        // Hiding the group first leaves just the newly filled time visible. The earlier rows keep
        // their texts, which still go into the capture results.
        setHiddenLable(5, true);
        setHidden(tripTime, false);
        // The run is complete, so the next flagged reading counts as step 1 and starts a new
        // table.
        if (step == kLastRcdStep)
            rcdStep = 0;
    }
}

void DisplayModel::presentRcdSingle(const ReadingRecord& record)
{
    // The trip times are hidden, not blanked. The next RCD Auto reading finds D1Value visible and
    // blanks them.
    setHiddenLable(5, true);
    setText(DisplayLabel::D1Value, s(record.strValue1));
    setText(DisplayLabel::D1Unit, s(record.strUnit1));
    setHiddenLable(2, false);
    setHiddenLable(3, true);
    setHiddenLable(4, true);
}

void DisplayModel::presentReading(const ReadingRecord& record)
{
    setText(DisplayLabel::D1Value, s(record.strValue1));
    setText(DisplayLabel::D1Unit, s(record.strUnit1));
    setText(DisplayLabel::D2Value, s(record.strValue2));
    setText(DisplayLabel::D2Unit, s(record.strUnit2));
    // The second reading is hidden after loading, after link state 0 and in both RCD layouts. When
    // it is visible the layout already fits, and the group calls are skipped.
    if (hidden(DisplayLabel::D2Value)) {
        setHiddenLable(1, false);
        setHiddenLable(3, true);
        setHiddenLable(4, true);
    }
    ClearRCDValue();
}

std::string DisplayModel::rcdRowPieces() const
{
    std::string pieces;
    // Rows 5 and 6 are included even while hidden, so the text has six pieces at any rated
    // current.
    for (int row = 1; row <= kRcdRowCount; ++row)
        pieces += getRCDResult(label(rcdValueLabel(row)).text, label(rcdRowLabel(row)).text,
                               label(rcdAngleLabel(row)).text);
    return pieces;
}

// A field that composeCaptureTexts reads must also be copied here, or it would stay absent in the
// capture texts.
void DisplayModel::CaptureSource::take(const ReadingRecord& r)
{
    iFunction = r.iFunction;
    strValue1 = r.strValue1;
    strUnit1 = r.strUnit1;
    strValue2 = r.strValue2;
    strUnit2 = r.strUnit2;
    strF1Name = r.strF1Name;
    strF1Value = r.strF1Value;
    strF2Name = r.strF2Name;
    strF2Value = r.strF2Value;
    strF3Name = r.strF3Name;
    strF3Value = r.strF3Value;
    strF4Name = r.strF4Name;
    strF4Value = r.strF4Value;
    strLpe = r.strLpe;
    strNpe = r.strNpe;
    strLn = r.strLn;
    strUL = r.strUL;
    strUF = r.strUF;
}

// Keep these codes in step with composeCaptureTexts. A code listed only here would be marked as
// pending and then leave an earlier reading's texts in place.
bool DisplayModel::composesCaptureTexts(int function)
{
    switch (static_cast<FunctionCode>(function)) {
    case FunctionCode::Earth:
    case FunctionCode::Insulation:
    case FunctionCode::LowOhm:
    case FunctionCode::VoltagePhase:
    case FunctionCode::Loop:
    case FunctionCode::Rcd:
    case FunctionCode::RcdAuto: return true;
    default: return false;
    }
}

void DisplayModel::compose() const
{
    // The flag is cleared as it is read, so one reading is composed at most once and later
    // requests return the stored texts.
    if (!std::exchange(composePending_, false))
        return;
    composeCaptureTexts(toCompose_);
}

void DisplayModel::composeCaptureTexts(const CaptureSource& r) const
{
    switch (static_cast<FunctionCode>(r.iFunction)) {
    case FunctionCode::Earth:
        // Present but empty, unlike the absent text before any reading has been composed.
        parameters_ = std::string();
        results_ = readings(r);
        break;
    case FunctionCode::Insulation:
        parameters_ = joined({pair(r.strF1Name, r.strF1Value), pair(r.strF2Name, r.strF2Value),
                              pair(r.strF3Name, r.strF3Value), pair(r.strF4Name, r.strF4Value)});
        results_ = readings(r);
        break;
    case FunctionCode::LowOhm:
        parameters_ = joined({pair(r.strF1Name, r.strF1Value), pair(r.strF2Name, r.strF2Value), zero(r)});
        results_ = readings(r);
        break;
    case FunctionCode::VoltagePhase:
        parameters_ = pair(r.strF1Name, r.strF1Value);
        // When the second reading is absent, readings() already ends in a comma, so "230V" is
        // followed by ",,L-PE=".
        results_ = joined({readings(r), voltages(r)});
        break;
    case FunctionCode::Loop:
        parameters_ = joined({pair(r.strF1Name, r.strF1Value), pair(r.strF2Name, r.strF2Value), zero(r)});
        // The loop UL text carries its own " V".
        results_ = joined({readings(r), voltages(r), s(r.strUL)});
        break;
    case FunctionCode::Rcd:
        // The fourth field is not a parameter here; its value goes into the results as the phase.
        parameters_ = joined({pair(r.strF2Name, r.strF2Value), pair(r.strF3Name, r.strF3Value)});
        results_ = joined({"Phase=" + s(r.strF4Value), s(r.strValue1) + s(r.strUnit1), rcdTail(r)});
        break;
    case FunctionCode::RcdAuto:
        parameters_ = joined({pair(r.strF2Name, r.strF2Value), pair(r.strF3Name, r.strF3Value)});
        // Each row piece ends in ",", so two commas stand before "L-PE=".
        results_ = rcdRowPieces() + "," + rcdTail(r);
        break;
    default:
        break;
    }
}

} // namespace norvalis
