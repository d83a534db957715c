#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace norvalis {

// The receive-buffer logic of the link handler: received bytes are kept as lower-case
// hexadecimal text, frames are cut at the marker "7e0d1e" (found at any character position)
// and handed on as their 72-character text. Text before a marker goes with the frame after it;
// an incomplete frame waits for more data. The frame text passed to the handler is valid during
// the call only, and the handler must not append to the same extractor.
class FrameExtractor {
public:
    using FrameHandler = std::function<void(std::string_view frameText)>;
    // Once the buffer grows beyond this many characters, text before the first place a marker
    // may still begin is dropped, so data without a marker cannot grow it without bound.
    static constexpr std::size_t kBufferBound = 4096;

    explicit FrameExtractor(FrameHandler onFrame);

    // Appends newly received hexadecimal text and delivers every complete frame, in order.
    void append(std::string_view hexText);
    // Hex-encodes the bytes ("%02x" each) and appends them.
    void appendBytes(const std::uint8_t* bytes, std::size_t count);
    // Drops what waits in the buffer.
    void clear();
    // What waits in the buffer: everything after the last frame delivered (cut down once it
    // passes kBufferBound).
    const std::string& buffer() const;

private:
    void scan();

    FrameHandler onFrame_;
    std::string buffer_;
    std::size_t searchFrom_ = 0; // no marker begins before this position of the buffer
};

} // namespace norvalis
