// The frame extractor fed in chunks of arbitrary sizes, as bytes and as text: every frame it
// delivers is a whole frame text, the buffer stays bounded, and the frames are exactly those
// a plain search of the whole stream finds.
#include "frame/FrameExtractor.h"
#include "frame/FrameLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using norvalis::FrameExtractor;
namespace frame = norvalis::frame;

std::string hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Frames of the whole stream: each marker with a full frame after it, searched on past it.
std::vector<std::string> framesOf(std::string_view stream)
{
    std::vector<std::string> frames;
    for (std::size_t at = stream.find(frame::kMarkerText); at != std::string_view::npos
         && stream.size() - at >= frame::kFrameTextSize;
         at = stream.find(frame::kMarkerText, at + frame::kFrameTextSize))
        frames.emplace_back(stream.substr(at, frame::kFrameTextSize));
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte seeds the chunk sizes (1..256) and whether a chunk goes in as bytes or text.
    std::uint32_t state = data[0] * 2654435761u + 1;
    ++data;
    --size;

    std::vector<std::string> delivered;
    FrameExtractor extractor([&](std::string_view text) {
        if (text.size() != frame::kFrameTextSize || !text.starts_with(frame::kMarkerText))
            __builtin_trap();
        delivered.emplace_back(text);
    });
    std::string stream;
    while (size > 0) {
        state = state * 1103515245u + 12345u;
        const std::size_t take = std::min<std::size_t>(size, 1 + ((state >> 8) & 0xFF));
        if (state & 0x10000) {
            extractor.appendBytes(data, take);
            stream += hex(data, take);
        } else {
            const std::string_view text(reinterpret_cast<const char*>(data), take);
            extractor.append(text);
            stream += text;
        }
        data += take;
        size -= take;
        if (extractor.buffer().size() > FrameExtractor::kBufferBound)
            __builtin_trap();
    }
    if (delivered != framesOf(stream))
        __builtin_trap();
    return 0;
}
