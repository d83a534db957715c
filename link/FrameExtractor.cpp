#include "link/FrameExtractor.h"

#include "link/FrameLayout.h"

#include <algorithm>

namespace norvalis {

namespace {
// The buffer is scanned only once it holds this many characters.
constexpr std::size_t kScanThreshold = 7;
// Without a marker, only a tail that may still become one stays: the marker's length less one.
constexpr std::size_t kKeptTail = frame::kMarkerText.size() - 1;
// Input is taken in slices of this size, so one huge append cannot grow the buffer without bound.
constexpr std::size_t kSliceChars = 8192;
} // namespace

FrameExtractor::FrameExtractor(FrameHandler onFrame)
    : onFrame_(std::move(onFrame))
{
}

void FrameExtractor::append(std::string_view hexText)
{
    while (!hexText.empty()) {
        const std::size_t take = std::min(hexText.size(), kSliceChars);
        buffer_.append(hexText.substr(0, take));
        hexText.remove_prefix(take);
        scan();
    }
}

void FrameExtractor::appendBytes(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[kSliceChars];
    while (count > 0) {
        const std::size_t take = std::min(count, kSliceChars / 2);
        for (std::size_t i = 0; i < take; ++i) {
            text[2 * i] = kDigits[bytes[i] >> 4];
            text[2 * i + 1] = kDigits[bytes[i] & 0xF];
        }
        buffer_.append(text, 2 * take);
        bytes += take;
        count -= take;
        scan();
    }
}

const std::string& FrameExtractor::buffer() const
{
    return buffer_;
}

// Delivers every complete frame of the buffer, then drops what can no longer matter: everything
// before the first marker left, or, without a marker, all but the last few characters. Frames
// found are the same as if nothing had been dropped, since text before a marker only ever goes
// away with the frame after it.
void FrameExtractor::scan()
{
    if (buffer_.size() < kScanThreshold)
        return;
    const std::string_view text(buffer_);
    std::size_t start = 0;
    for (;;) {
        const std::size_t marker = text.find(frame::kMarkerText, start);
        if (marker == std::string_view::npos) {
            start = std::max(start, text.size() > kKeptTail ? text.size() - kKeptTail : 0);
            break;
        }
        if (text.size() - marker < frame::kFrameTextSize) {
            start = marker; // an incomplete frame waits for more data
            break;
        }
        start = marker + frame::kFrameTextSize;
        if (onFrame_)
            onFrame_(text.substr(marker, frame::kFrameTextSize));
    }
    // What stays is shorter than one frame, so this costs a constant per scan.
    buffer_.erase(0, start);
}

} // namespace norvalis
