// norvalis-cli texts: what the live screen shows for each reading of a stream, as JSON Lines.
#include "cli/CliCommand.h"
#include "cli/FrameInput.h"
#include "cli/FrameCommand.h"
#include "cli/Json.h"
#include "cli/LinkInput.h"
#include "cli/VerdictJson.h"
#include "link/BluetoothConnect.h"
#include "live/model/LiveSession.h"
#include "live/model/LiveSessionListener.h"
#include "live/model/RcdSequence.h"
#include "verdict/VerdictDefaults.h"

#include <cstdio>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {
constexpr const char* kHelp = R"(usage: norvalis-cli texts [--hex | --frame] [--count N] [--verdict] [FILE]
       norvalis-cli texts --accessory URI [--accessory URI ...] [--count N] [--verdict]

Runs a byte stream through the link handler and the live screen's display model, starting as
the screen is right after loading with a tester connected, and prints one JSON object per
delivered reading, one per line (JSON Lines).

Input: FILE, or standard input when FILE is absent or "-".
  (default)        raw bytes as the tester sends them
  --hex            hexadecimal text, either case; white space is ignored
  --frame          one frame text per line (72 hexadecimal digits), decoded as it stands; a
                   line longer than 4096 characters is one undecodable frame
  --accessory URI  a live link instead, repeatable: bluez[:ADDRESS], sim[:SCENARIO],
                   serial:PATH[@BAUD], tcp:HOST:PORT, replay:FILE[@RATE]
  --count N        stop after N readings
  --verdict        add the verdict the live screen's badge shows (as decode --verdict; an RCD
                   Auto sequence is judged over the trip times its table holds)
  --help           this text

Output, per reading:
  strfunction, parameters, results   the capture texts a tap on the record button would store
                                     (null while absent)
  intfunctions                       the function code of the reading (49 earth .. 55 RCD Auto)
  labels    for each of D1Value, D1Unit, D2Value, D2Unit, RCD1Value..RCD6Value,
            RCD1Row..RCD6Row, RCD1Angle..RCD6Angle, RCD1Unit..RCD6Unit: {"text", "hidden"}
  highlight the highlighted function label, "fun1".."fun6", or null
  alarm     whether the alarm image shows
  rcdStep, lastRcdSubFunc   the RCD Auto sequence position and rated-current index

Input is read as it arrives: a reading is printed as soon as its frame is complete.

Exit status: 0 when the input was read to its end or N readings were printed; 2 for bad usage,
a file or recorded capture that cannot be read, or under --hex a character that is neither
hexadecimal nor white space (the message gives its offset; the readings before it stay
printed); 1 when standard output fails.
)";

// Builds the whole line, newline included, from the model as it stands now. rcdStep and
// lastRcdSubFunc do not come from the model, so they show their values at the moment of the call.
std::string displayJson(const DisplayModel& model)
{
    std::string out = "{\"strfunction\":" + Json::text(model.strfunction());
    out += ",\"intfunctions\":" + std::to_string(model.intfunctions());
    out += ",\"parameters\":" + Json::text(model.parameters());
    out += ",\"results\":" + Json::text(model.results());
    out += ",\"labels\":{";
    // Relies on the DisplayLabel values running from 0 without gaps, as each index is cast to a
    // label.
    for (int i = 0; i < kDisplayLabelCount; ++i) {
        const DisplayModel::Label& label = model.label(DisplayLabel(i));
        if (i > 0)
            out += ',';
        out += Json::string(displayLabelName(DisplayLabel(i)));
        out += ":{\"text\":" + Json::string(label.text) + ",\"hidden\":" + Json::boolean(label.hidden) + "}";
    }
    out += "},\"highlight\":";
    // 0 means that no label is highlighted and gives null; 3 gives "fun3".
    out += model.highlight() ? Json::string("fun" + std::to_string(model.highlight())) : std::string("null");
    out += ",\"alarm\":" + Json::boolean(model.alarmShown());
    out += ",\"rcdStep\":" + std::to_string(rcdStep);
    out += ",\"lastRcdSubFunc\":" + std::to_string(lastRcdSubFunc);
    out += "}\n";
    return out;
}

// The live screen without its widgets: a live session that prints its display per reading.
class TextsPrinter : public LiveSessionListener {
public:
    // Puts the session in the state of a connected tester before any input arrives. The judge is
    // set only when verdicts are wanted.
    TextsPrinter(long limit, bool verdict) : limit_(limit), verdict_(verdict)
    {
        if (verdict_)
            session_.verdict().setJudge(VerdictDefaults::judge());
        session_.setListener(this);
        session_.viewStatus(1);
    }
    // Detaches first, so the session cannot call back into a printer that is being destroyed.
    ~TextsPrinter() override { session_.setListener(nullptr); }

    LiveSession& session() { return session_; }
    // A negative limit means no limit. With a limit of 3 this turns true once the third line is
    // printed, and with 0 it is true from the start.
    bool done() const { return limit_ >= 0 && printed_ >= limit_; }

    // Prints one line per reading. The limit is tested here too, because further readings may
    // arrive before the input loop asks done, and they must not be printed.
    void readingPresented() override
    {
        if (done())
            return;
        std::string line = displayJson(session_.model());
        if (verdict_)
            line = VerdictJson::withVerdict(std::move(line), session_.verdict().verdict());
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        ++printed_;
    }

    // The link state as the screen follows it: a lost tester hides the readings.
    void linkStateChanged(int state) override { session_.viewStatus(state); }

private:
    LiveSession session_;
    long limit_;
    bool verdict_;
    long printed_ = 0;
};

// Feeds the input through the link handler to the session, whose listener is the printer. The
// printer belongs to the caller and outlives the link made here.
int presentInput(const InputOptions& options, TextsPrinter& printer)
{
    BluetoothConnect link;
    link.setDelegate(&printer.session());
    FrameInput input(options.mode, options.file);
    const bool frames = options.mode == FrameInput::Mode::Frame;
    // In frame mode a text is one frame, parsed and given to the session directly. Otherwise it is
    // a piece of the byte stream, and readings come back through the delegate. Returning false
    // ends the reading once the limit is reached.
    const bool read = input.run([&](std::string_view text) {
        if (frames)
            printer.session().didReceive7310Data(link.parse7310Data(text), true);
        else
            link.analyticalData(std::string(text));
        return !printer.done();
    });
    link.setDelegate(nullptr);
    // Stopping at the limit is meant to count as success; a failed read turns the error of the
    // input into the exit code.
    return read ? kExitOk : FrameCommand::inputError("texts", input.lastError());
}

int runTexts(const std::vector<std::string>& args)
{
    // FrameCommand::run handles the arguments and the help, and the lambda gets the finished
    // options. Accessories take precedence over a file or standard input.
    return FrameCommand::run("texts", kHelp, args, [](const InputOptions& options) {
        TextsPrinter printer(options.count, options.verdict);
        if (!options.accessories.empty()) {
            // Only a live link needs this: the session follows its state, and linkStateChanged
            // passes a change on to the display.
            printer.session().observeLinkState();
            return runAccessoryLink(options.accessories, options.count, [&](const ReadingRecord& record) {
                printer.session().didReceive7310Data(record, true);
            });
        }
        // With a count of 0 the input is not opened at all, so even a file that does not exist
        // gives exit 0.
        return options.count != 0 ? presentInput(options, printer) : kExitOk;
    });
}

// Registers the command at start-up.
const bool registered = CliCommand::addDocument("texts", &runTexts);
} // namespace

} // namespace norvalis::cli
