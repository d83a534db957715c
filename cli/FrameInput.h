#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norvalis::cli {

// The byte-stream input of the commands that take [--hex | --frame] [FILE]: FILE, or standard
// input when FILE is absent or "-", read as it comes.
//   Bytes: raw bytes as the tester sends them, handed on as lower-case hexadecimal text (the
//          form the link handler keeps), chunk by chunk.
//   Hex:   hexadecimal text, either case, white space ignored; handed on lower-cased as it
//          arrives. At a character that is neither, the digits before it are handed on and
//          the input ends with the error.
//   Frame: one frame text per line, trimmed; blank lines skipped. A line longer than
//          kMaxLineLength (far beyond any frame text) is handed on as kOverlongLine.
class FrameInput {
public:
    enum class Mode { Bytes, Hex, Frame };
    static constexpr std::size_t kMaxLineLength = 4096;
    // Stands for an overlong line: no frame text, so it decodes to the zero record.
    static constexpr const char* kOverlongLine = "overlong line";
    // Return false to stop reading.
    using Sink = std::function<bool(std::string_view text)>;

    FrameInput(Mode mode, const std::optional<std::string>& file);
    ~FrameInput();
    FrameInput(const FrameInput&) = delete;
    FrameInput& operator=(const FrameInput&) = delete;

    // Bytes and Hex hand hexadecimal text to `sink` chunk by chunk, Frame one line at a time.
    // False, with lastError() set, when the input cannot be opened or read or is not hexadecimal
    // (Hex).
    bool run(const Sink& sink);
    const std::string& lastError() const { return lastError_; }

private:
    bool readChunks(const std::function<bool(std::string_view)>& onChunk);
    bool runBytes(const Sink& sink);
    bool runHex(const Sink& sink);
    bool runFrames(const Sink& sink);

    Mode mode_;
    std::FILE* file_ = nullptr;
    std::string name_ = "standard input";
    std::string lastError_;
};

} // namespace norvalis::cli
