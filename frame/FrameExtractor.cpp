#include "frame/FrameExtractor.h"

#include "frame/FrameLayout.h"
#include "frame/HexText.h"

#include <algorithm>

namespace norvalis {

namespace {
// The buffer is scanned only once it holds this many characters.
constexpr std::size_t kScanThreshold = 7;
// Where no marker was found, one may still begin in this many last characters.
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
    while (count > 0) {
        const std::size_t take = std::min(count, kSliceChars / 2);
        HexText::append(buffer_, bytes, take);
        bytes += take;
        count -= take;
        scan();
    }
}

void FrameExtractor::clear()
{
    buffer_.clear();
    searchFrom_ = 0;
}

const std::string& FrameExtractor::buffer() const
{
    return buffer_;
}

// Delivers every complete frame of the buffer and drops each with everything before it. Text
// before the first place a marker may still begin is searched only once, and dropped only
// past the bound: the frames found are the same as if it were kept.
void FrameExtractor::scan()
{
    if (buffer_.size() < kScanThreshold)
        return;
    const std::string_view text(buffer_);
    std::size_t consumed = 0;
    std::size_t from = searchFrom_;
    for (;;) {
        const std::size_t marker = text.find(frame::kMarkerText, from);
        if (marker == std::string_view::npos) {
            from = std::max(from, text.size() > kKeptTail ? text.size() - kKeptTail : 0);
            break;
        }
        if (text.size() - marker < frame::kFrameTextSize) {
            from = marker; // an incomplete frame waits for more data
            break;
        }
        consumed = from = marker + frame::kFrameTextSize;
        if (onFrame_)
            onFrame_(text.substr(marker, frame::kFrameTextSize));
    }
    buffer_.erase(0, consumed);
    searchFrom_ = from - consumed;
    if (buffer_.size() > kBufferBound) {
        buffer_.erase(0, searchFrom_);
        searchFrom_ = 0;
    }
}

} // namespace norvalis
