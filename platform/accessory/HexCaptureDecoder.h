#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvalis {

// Hexadecimal capture text to bytes, fed in pieces of any size: digits of either case, white
// space ignored, a byte may be split across pieces. The first other character is an error that
// gives its offset in the whole text; nothing is decoded after it.
class HexCaptureDecoder {
public:
    // Appends the bytes of `text` to `bytes`; false (with lastError()) at a character that is
    // neither a digit nor white space.
    bool feed(std::string_view text, std::vector<std::uint8_t>& bytes);
    // At the end of the text: false when a digit is left over.
    bool finish();
    const std::string& lastError() const { return lastError_; }

private:
    std::size_t offset_ = 0;
    int high_ = -1; // the first digit of a byte not yet complete
    std::string lastError_;
};

} // namespace norvalis
