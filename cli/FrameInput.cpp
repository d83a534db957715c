/*
 * Reads a file or standard input in chunks and hands its text to a sink in the form the mode asks
 * for. The constructor opens the file and keeps a failure in lastError_, which run checks before
 * choosing the reader. Each reader gives readChunks a callback, and a sink's false travels back
 * through it as a stop, not as an error.
 */
#include "cli/FrameInput.h"

#include "frame/FrameBuilder.h"
#include "frame/HexText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace norvalis::cli {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string describe(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    char text[32];
    // 0x21 to 0x7E are the visible ASCII characters: g is shown as 'g', a NUL as byte 0x00.
    if (byte >= 0x21 && byte < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && isSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

} // namespace

FrameInput::FrameInput(Mode mode, const std::optional<std::string>& file) : mode_(mode)
{
    if (!file || *file == "-")
        return;
    name_ = *file;
    file_ = std::fopen(file->c_str(), "rb");
    if (!file_)
        lastError_ = "cannot open " + name_ + ": " + std::strerror(errno);
}

FrameInput::~FrameInput()
{
    if (file_)
        std::fclose(file_);
}

bool FrameInput::run(const Sink& sink)
{
    if (!lastError_.empty())
        return false;
    switch (mode_) {
    case Mode::Hex: return runHex(sink);
    case Mode::Frame: return runFrames(sink);
    case Mode::Bytes: break;
    }
    return runBytes(sink);
}

bool FrameInput::readChunks(const std::function<bool(std::string_view)>& onChunk)
{
    const int fd = file_ ? fileno(file_) : STDIN_FILENO;
    char chunk[65536];
    for (;;) {
        // read returns what a live pipe holds now, where fread would wait for a full chunk.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            lastError_ = "cannot read " + name_ + ": " + std::strerror(errno);
            return false;
        }
        // End of input and a callback that wants no more both return true; a callback with an
        // error of its own leaves it in lastError_.
        if (n == 0 || !onChunk(std::string_view(chunk, static_cast<std::size_t>(n))))
            return true;
    }
}

bool FrameInput::runBytes(const Sink& sink)
{
    return readChunks([&](std::string_view chunk) {
        return sink(FrameBuilder::toHex(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()));
    });
}

// Each chunk's digits are handed on as they arrive, so a live pipe is decoded as it flows and
// memory stays bounded; at the first other character what came before it is handed on, then
// the error ends the input.
bool FrameInput::runHex(const Sink& sink)
{
    std::string digits;
    std::size_t offset = 0;
    bool more = true;
    const bool read = readChunks([&](std::string_view chunk) {
        // Each character gives at most one digit, so the chunk's size is room enough, and the
        // buffer is reused between chunks.
        if (digits.size() < chunk.size())
            digits.resize(chunk.size());
        char* out = digits.data();
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const std::uint8_t value = HexText::digitValue(chunk[i]);
            if (value != HexText::kNotDigit) {
                *out++ = HexText::digit(value);
            } else if (!isSpace(chunk[i])) {
                // offset counts the earlier chunks: index 2 after a first chunk of 65536 bytes is
                // reported as 65538.
                lastError_ = "not hexadecimal at offset " + std::to_string(offset + i) + ": " + describe(chunk[i]);
                break;
            }
        }
        offset += chunk.size();
        // A chunk of white space alone does not reach the sink.
        if (out != digits.data())
            more = sink(std::string_view(digits.data(), static_cast<std::size_t>(out - digits.data())));
        return more && lastError_.empty();
    });
    return read && lastError_.empty();
}

// Only the new bytes of each chunk are searched for line ends. A line longer than
// kMaxLineLength is not kept: it is handed on once, as kOverlongLine, at its end.
bool FrameInput::runFrames(const Sink& sink)
{
    std::string pending;
    bool overlong = false;
    bool more = true;
    const auto endLine = [&] {
        const std::string_view text = overlong ? std::string_view(kOverlongLine) : trimmed(pending);
        if (more && !text.empty())
            more = sink(text);
        pending.clear();
        overlong = false;
    };
    const bool read = readChunks([&](std::string_view chunk) {
        while (more) {
            const std::size_t end = chunk.find('\n');
            if (!overlong) {
                pending.append(chunk.substr(0, end));
                // Measured before trimming, so 4096 characters pass and 4097 do not. The swap
                // gives the memory back, which clear need not do, and the rest of the line is
                // skipped up to its end.
                if (pending.size() > kMaxLineLength) {
                    overlong = true;
                    std::string().swap(pending);
                }
            }
            if (end == std::string_view::npos)
                break;
            endLine();
            chunk.remove_prefix(end + 1);
        }
        return more;
    });
    if (!read)
        return false;
    // Hands on a last line that has no line end; after a sink's stop, more is false and nothing
    // follows.
    endLine();
    return true;
}

} // namespace norvalis::cli
