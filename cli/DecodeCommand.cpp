// norvalis-cli decode: frames from raw bytes, hexadecimal text or frame texts, as JSON Lines.
#include "cli/AccessoryLink.h"
#include "cli/CliCommand.h"
#include "cli/DocumentsProgram.h"
#include "cli/FrameCommand.h"
#include "cli/FrameInput.h"
#include "cli/RecordJson.h"
#include "cli/VerdictJson.h"
#include "frame/FrameExtractor.h"
#include "frame/QV7310protocal.h"
#include "verdict/ReadingJudge.h"
#include "verdict/VerdictDefaults.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvalis::cli {

namespace {
constexpr const char* kHelp = R"(usage: norvalis-cli decode [--hex | --frame] [--count N] [--verdict] [FILE]
       norvalis-cli decode --accessory URI [--accessory URI ...] [--count N] [--verdict]

Decodes the tester's frames and prints one JSON object per record, one per line (JSON Lines).

Input: FILE, or standard input when FILE is absent or "-".
  (default)        raw bytes as the tester sends them
  --hex            hexadecimal text, either case; white space is ignored
  --frame          one frame text per line (72 hexadecimal digits), decoded as it stands, without
                   looking for the frame marker, so frames with any byte 2 can be tried; blank
                   lines are skipped, white space around a line is ignored, and a line that is not
                   whole hexadecimal of even length, or is longer than 4096 characters, gives
                   the zero record
Raw bytes and --hex go through the frame extractor of the live link: a frame is the 36 bytes
from the marker 7e0d1e (found at any hexadecimal digit), text before a marker is dropped with
the frame, and an incomplete frame at the end of the input is not decoded.

  --accessory URI  decode a live link instead, repeatable: bluez[:ADDRESS], sim[:SCENARIO],
                   serial:PATH[@BAUD], tcp:HOST:PORT, replay:FILE[@RATE]
  --count N        stop after N records
  --verdict        add to each record its verdict against the wiring rules' limits, judged
                   with the verdict settings (see the README): {"result": "pass", "fail" or
                   null, "value", "unit", "limit", "rule", "note"}, and "checks" for the
                   steps of an RCD Auto reading and the fault current
  --help           this text

Output: every member of the Reading record under its name, in declaration order. Flags and
codes are integers (iFunction is the code of the function character: 49 for an earth frame,
55 for an RCD Auto frame, 0 for a frame that was not decoded); bRecord is false or true;
doubles are numbers that read back to the same double; texts are strings, absent texts null;
each Value field (ValData1..ValData4, x120..x5180) is an object of its seven members. A frame
that fails validation prints the zero record.

Input is decoded as it arrives: a record is printed as soon as its frame is complete.

Exit status: 0 when the input was read to its end or N records were printed; 2 for bad usage,
a file or recorded capture that cannot be read, or under --hex a character that is neither
hexadecimal nor white space (the message gives its offset; the records of the frames complete
before it stay printed); 1 when standard output fails.
)";

// Prints records as JSON lines, up to the count. Lines are collected and written in blocks;
// flush() writes out what is collected, so a live input sees each record promptly.
class Printer {
public:
    // Collected text is written once it reaches this many bytes, even without a flush().
    static constexpr std::size_t kBlock = 65536;

    Printer(long limit, std::optional<ReadingJudge> judge)
        : limit_(limit), judge_(std::move(judge))
    {
        // Less than one block is pending before a record is added, so a line of up to another
        // block fits without growing the buffer.
        pending_.reserve(2 * kBlock);
    }
    // Also once standard output fails: nothing more can be printed.
    bool done() const { return failed_ || (limit_ >= 0 && printed_ >= limit_); }
    // One piece of input can complete several frames, so the limit is checked here for each record
    // and not only between pieces. With --count 2 and three frames in one piece, the third is
    // dropped.
    void print(const ReadingRecord& record)
    {
        if (done())
            return;
        RecordJson::append(pending_, record);
        // The verdict goes in before the newline is added, while this record is still the end of
        // the collected text.
        if (judge_)
            VerdictJson::insertVerdict(pending_, judge_->judge(record));
        pending_ += '\n';
        ++printed_;
        if (pending_.size() >= kBlock)
            write();
    }
    // Hands the collected text to stdio and then empties stdio's own buffer; without the second
    // step a record could wait there while a live input is idle.
    void flush()
    {
        write();
        failed_ = failed_ || std::fflush(stdout) != 0;
    }

private:
    void write()
    {
        // The flag stays set after the first failure, and later text is discarded without another
        // attempt. With nothing pending, fwrite returns 0 for 0 bytes, which does not count as a
        // failure.
        failed_ = failed_ || std::fwrite(pending_.data(), 1, pending_.size(), stdout) != pending_.size();
        pending_.clear();
    }

    // A negative limit means no limit; 0 makes done() true from the start.
    long limit_;
    std::optional<ReadingJudge> judge_;
    long printed_ = 0;
    bool failed_ = false;
    std::string pending_;
};

// Raw bytes and hexadecimal text go through the extractor as on the live link; frame lines are
// decoded as they stand.
int decodeInput(const InputOptions& options, Printer& printer)
{
    FrameInput input(options.mode, options.file);
    // The extractor holds text between calls, so a frame split over two pieces of input is still
    // found. It must therefore live as long as the whole run and not be made anew for each piece.
    FrameExtractor extractor([&](std::string_view frame) { printer.print(QV7310protocal::recordOfText(frame)); });
    const bool frameLines = options.mode == FrameInput::Mode::Frame;
    const bool read = input.run([&](std::string_view text) {
        if (frameLines)
            printer.print(QV7310protocal::recordOfText(text));
        else
            extractor.append(text);
        // Flushing before done() is asked lets a failed write end the reading at this piece, as
        // reaching the count does. It also puts the records out before the next wait for input.
        printer.flush();
        return !printer.done();
    });
    // Records printed before a read error stay printed, since each piece was flushed as it was
    // handled.
    return read ? kExitOk : FrameCommand::inputError("decode", input.lastError());
}

int runDecode(const std::vector<std::string>& args)
{
    return FrameCommand::run("decode", kHelp, args, [](const InputOptions& options) {
        const AccessoryLink::Run link = AccessoryLink::provided();
        // Decided before the printer exists and before any input is read, so the other program
        // starts with standard input untouched. File and standard input need no link and are
        // decoded here in either program.
        if (!options.accessories.empty() && !link)
            return DocumentsProgram::handOver();
        // The judge is made only for --verdict; otherwise the printer leaves the records without
        // one.
        Printer printer(options.count,
                        options.verdict ? std::optional<ReadingJudge>(VerdictDefaults::judge()) : std::nullopt);
        // The count goes to the link as well as to the printer: the printer can only drop surplus
        // records, while the link has to know when to end. Its records arrive one at a time, so
        // each is flushed at once.
        const int status = options.accessories.empty()
                               ? decodeInput(options, printer)
                               : link(options.accessories, options.count, [&](const ReadingRecord& record) {
                                     printer.print(record);
                                     printer.flush();
                                 });
        printer.flush();
        return status;
    });
}

// The initializer runs before main(), which is what puts the command in the list that dispatch()
// searches.
const bool registered = CliCommand::add({"decode", "decode frames from bytes, hex text or frame texts", &runDecode});
} // namespace

} // namespace norvalis::cli
