// norvalis-cli decode: frames from raw bytes, hexadecimal text or frame texts, as JSON Lines.
#include "cli/CliCommand.h"
#include "cli/LinkInput.h"
#include "cli/RecordJson.h"
#include "link/FrameExtractor.h"
#include "link/QV7310protocal.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace norvalis::cli {

namespace {
constexpr int kExitOutputFailed = 1;

constexpr const char* kHelp = R"(usage: norvalis-cli decode [--hex | --frame] [--count N] [FILE]
       norvalis-cli decode --accessory URI [--accessory URI ...] [--count N]

Decodes the tester's frames and prints one JSON object per record, one per line (JSON Lines).

Input: FILE, or standard input when FILE is absent or "-".
  (default)        raw bytes as the tester sends them
  --hex            hexadecimal text, either case; white space is ignored
  --frame          one frame text per line (72 hexadecimal digits), decoded as it stands, without
                   looking for the frame marker, so frames with any byte 2 can be tried; blank
                   lines are skipped, white space around a line is ignored, and a line that is not
                   whole hexadecimal of even length gives the zero record
Raw bytes and --hex go through the frame extractor of the live link: a frame is the 36 bytes
from the marker 7e0d1e (found at any hexadecimal digit), text before a marker is dropped with
the frame, and an incomplete frame at the end of the input is not decoded.

  --accessory URI  decode a live link instead, repeatable: sim[:SCENARIO], serial:PATH[@BAUD],
                   tcp:HOST:PORT, replay:FILE[@RATE]
  --count N        stop after N records
  --help           this text

Output: every member of the Reading record under its name, in declaration order. Flags and
codes are integers (iFunction is the code of the function character: 49 for an earth frame,
55 for an RCD Auto frame, 0 for a frame that was not decoded); bRecord is false or true;
doubles are numbers that read back to the same double; texts are strings, absent texts null;
each Value field (ValData1..ValData4, x120..x5180) is an object of its seven members. A frame
that fails validation prints the zero record.

Exit status: 0 when the input was read to its end or N records were printed; 2 for bad usage,
a file that cannot be read, or under --hex a character that is neither hexadecimal nor white
space (the message gives its offset, and nothing is printed); 1 when standard output fails.
)";

enum class Mode { Bytes, Hex, Frame };

struct Options {
    Mode mode = Mode::Bytes;
    std::optional<std::string> file;
    std::vector<std::string> accessories;
    long count = -1; // no limit
    bool help = false;
};

int usageError(const std::string& message)
{
    std::fprintf(stderr, "norvalis-cli decode: %s (norvalis-cli decode --help)\n", message.c_str());
    return kExitUsage;
}

int inputError(const std::string& message)
{
    std::fprintf(stderr, "norvalis-cli decode: %s\n", message.c_str());
    return kExitUsage;
}

std::optional<long> parseCount(const std::string& text)
{
    long value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Fills options, or returns the usage problem.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& options)
{
    bool hex = false, frame = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--hex") {
            hex = true;
        } else if (arg == "--frame") {
            frame = true;
        } else if (arg == "--accessory") {
            if (!hasValue)
                return "--accessory needs a URI";
            options.accessories.push_back(args[++i]);
        } else if (arg == "--count") {
            const std::optional<long> count = hasValue ? parseCount(args[++i]) : std::nullopt;
            if (!count)
                return "--count needs a whole number of at least 0";
            options.count = *count;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else if (options.file) {
            return "more than one FILE";
        } else {
            options.file = arg;
        }
    }
    if (hex && frame)
        return "--hex and --frame exclude each other";
    if (!options.accessories.empty() && (hex || frame || options.file))
        return "--accessory takes no FILE, --hex or --frame";
    options.mode = hex ? Mode::Hex : frame ? Mode::Frame : Mode::Bytes;
    return std::nullopt;
}

// Prints records as JSON lines, up to the count.
class Printer {
public:
    explicit Printer(long limit)
        : limit_(limit)
    {
    }
    bool done() const { return limit_ >= 0 && printed_ >= limit_; }
    void print(const ReadingRecord& record)
    {
        if (done())
            return;
        std::string line = RecordJson::line(record);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        ++printed_;
    }

private:
    long limit_;
    long printed_ = 0;
};

ReadingRecord decodeFrameText(std::string_view text)
{
    QV7310protocal decoder;
    return decoder.initFromString(text).getAllDataStructValue();
}

// The input file or standard input, read in chunks as they come.
class Input {
public:
    explicit Input(const std::optional<std::string>& file)
    {
        if (!file || *file == "-")
            return;
        name_ = *file;
        file_ = std::fopen(file->c_str(), "rb");
        if (!file_)
            error_ = "cannot open " + name_ + ": " + std::strerror(errno);
    }
    ~Input()
    {
        if (file_)
            std::fclose(file_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    const std::string& error() const { return error_; }

    // Hands each chunk to onChunk until the end, a read error, or onChunk returns false.
    bool readChunks(const std::function<bool(std::string_view)>& onChunk)
    {
        const int fd = file_ ? fileno(file_) : STDIN_FILENO;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error_ = "cannot read " + name_ + ": " + std::strerror(errno);
                return false;
            }
            if (n == 0 || !onChunk(std::string_view(chunk, static_cast<std::size_t>(n))))
                return true;
        }
    }

private:
    std::FILE* file_ = nullptr;
    std::string name_ = "standard input";
    std::string error_;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string describe(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    char text[32];
    if (byte >= 0x21 && byte < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

// The lower-case digits of hexadecimal text without its white space, or the problem.
std::optional<std::string> normalizeHex(std::string_view text, std::string& digits)
{
    digits.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isSpace(c))
            continue;
        if (!isHexDigit(c))
            return "not hexadecimal at offset " + std::to_string(i) + ": " + describe(c);
        digits.push_back(c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && isSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

int decodeBytes(Input& input, Printer& printer)
{
    FrameExtractor extractor([&](std::string_view text) { printer.print(decodeFrameText(text)); });
    const bool read = input.readChunks([&](std::string_view chunk) {
        extractor.appendBytes(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
        std::fflush(stdout);
        return !printer.done();
    });
    return read ? kExitOk : inputError(input.error());
}

int decodeHex(Input& input, Printer& printer)
{
    std::string text;
    if (!input.readChunks([&](std::string_view chunk) {
            text.append(chunk);
            return true;
        }))
        return inputError(input.error());
    std::string digits;
    if (const auto problem = normalizeHex(text, digits))
        return inputError(*problem);
    FrameExtractor extractor([&](std::string_view frame) { printer.print(decodeFrameText(frame)); });
    extractor.append(digits);
    return kExitOk;
}

int decodeFrames(Input& input, Printer& printer)
{
    std::string pending;
    const auto decodeLine = [&](std::string_view line) {
        line = trimmed(line);
        if (!line.empty())
            printer.print(decodeFrameText(line));
    };
    const bool read = input.readChunks([&](std::string_view chunk) {
        pending.append(chunk);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            decodeLine(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
        std::fflush(stdout);
        return !printer.done();
    });
    if (!read)
        return inputError(input.error());
    decodeLine(pending);
    return kExitOk;
}

int decodeInput(const Options& options, Printer& printer)
{
    Input input(options.file);
    if (!input.error().empty())
        return inputError(input.error());
    switch (options.mode) {
    case Mode::Hex: return decodeHex(input, printer);
    case Mode::Frame: return decodeFrames(input, printer);
    case Mode::Bytes: break;
    }
    return decodeBytes(input, printer);
}

int runDecode(const std::vector<std::string>& args)
{
    Options options;
    if (const auto problem = parseOptions(args, options))
        return usageError(*problem);
    if (options.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    Printer printer(options.count);
    int status = kExitOk;
    if (!options.accessories.empty()) {
        status = runAccessoryLink(options.accessories, options.count, [&](const ReadingRecord& record) {
            printer.print(record);
            std::fflush(stdout);
        });
    } else {
        status = decodeInput(options, printer);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "norvalis-cli decode: cannot write standard output: %s\n", std::strerror(errno));
        return kExitOutputFailed;
    }
    return status;
}

const bool registered = CliCommand::add({"decode", "decode frames from bytes, hex text or frame texts", &runDecode});
} // namespace

} // namespace norvalis::cli
