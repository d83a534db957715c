#pragma once

#include "frame/ReadingRecord.h"
#include "live/model/DisplayLabel.h"

#include <array>
#include <string>

namespace norvalis {

class DisplayObserver;

// What the live display shows for the stream of readings, without widgets: the labels' texts
// and visibility, the highlighted function, the alarm image, the RCD Auto table and the three
// capture texts a capture stores. The live screen binds its labels to it; the CLI prints it.
// A new model is the display right after the screen has loaded.
class DisplayModel {
public:
    struct Label {
        std::string text;
        bool hidden = false;
        bool operator==(const Label&) const = default;
    };

    // A trip time that is not filled in.
    static constexpr const char* kBlankTripTime = " ";
    // The fixed texts of RCD table row `row` (1..6): multiplier, phase angle and unit.
    static const char* rcdRowText(int row);
    static const char* rcdAngleText(int row);
    static constexpr const char* kRcdUnitText = "ms";
    // The titles of the function strip, fun1..fun6.
    static const char* functionTitle(int functionLabel);

    // What of a reading its capture texts are composed from (a reading is large; most are
    // never captured).
    struct CaptureSource {
        std::uint8_t iFunction = 0;
        Text strValue1, strUnit1, strValue2, strUnit2;
        Text strF1Name, strF1Value, strF2Name, strF2Value, strF3Name, strF3Value, strF4Name, strF4Value;
        Text strLpe, strNpe, strLn, strUL, strUF;
        void take(const ReadingRecord& record);
    };

    DisplayModel();

    // The observer (or nullptr) is told about every later change.
    void setObserver(DisplayObserver* observer) { observer_ = observer; }

    // Presents one reading. `success` is always true from the link and is not read.
    void didReceive7310Data(const ReadingRecord& record, bool success);
    // Highlights the function label of a FunctionCode byte; any other byte, none.
    void setTitleColor(int code);
    // Shows or hides display group 1..5; other groups do nothing.
    void setHiddenLable(int group, bool hidden);
    // Every trip time back to the blank text; visibility unchanged.
    void ClearRCDValue();
    // The result capture text becomes "".
    void ClearData();
    // The capture piece of one RCD table row: trip time t, multiplier m, angle a.
    static std::string getRCDResult(const std::string& t, const std::string& m, const std::string& a);
    // What a link state does to the readings area: state 0 hides the readings, the RCD rows
    // and the alarm image and drops the highlight; other states change nothing here.
    void viewStatus(int state);

    const Label& label(DisplayLabel which) const { return labels_[index(which)]; }
    // 1..6 for fun1..fun6, 0 for none.
    int highlight() const { return highlight_; }
    bool alarmShown() const { return alarmShown_; }

    // The capture texts; absent until a reading sets them. Parameters and results are
    // composed when first asked for after a reading (most readings are never captured), from
    // that reading and the labels as that reading left them.
    const Text& strfunction() const { return strfunction_; }
    int intfunctions() const { return intfunctions_; }
    const Text& parameters() const
    {
        compose();
        return parameters_;
    }
    const Text& results() const
    {
        compose();
        return results_;
    }

private:
    static constexpr int index(DisplayLabel which) { return static_cast<int>(which); }
    bool hidden(DisplayLabel which) const { return label(which).hidden; }
    void setText(DisplayLabel which, std::string text);
    void setHidden(DisplayLabel which, bool hidden);
    void setAlarm(bool shown);

    void presentRcdAuto(const ReadingRecord& record);
    void stepRcdTable(const ReadingRecord& record);
    void presentRcdSingle(const ReadingRecord& record);
    void presentReading(const ReadingRecord& record);
    static bool composesCaptureTexts(int function);
    // Composes the texts of the reading kept for it, if not done yet.
    void compose() const;
    void composeCaptureTexts(const CaptureSource& record) const;
    std::string rcdRowPieces() const;

    std::array<Label, kDisplayLabelCount> labels_;
    int highlight_ = 0;
    bool alarmShown_ = false;
    Text strfunction_;
    int intfunctions_ = 0;
    // The last reading that composes capture texts, until they are composed from it.
    CaptureSource toCompose_;
    mutable bool composePending_ = false;
    mutable Text parameters_;
    mutable Text results_;
    DisplayObserver* observer_ = nullptr;
};

} // namespace norvalis
