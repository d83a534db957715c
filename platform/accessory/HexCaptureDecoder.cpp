/*
 * Builds bytes from hexadecimal text one character at a time, keeping the pending digit, the
 * offset and the first error between calls, so pieces must be fed in text order before finish.
 */
#include "platform/accessory/HexCaptureDecoder.h"

#include "frame/HexText.h"

namespace norvalis {

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

bool HexCaptureDecoder::feed(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    if (!lastError_.empty())
        return false;
    for (const char c : text) {
        const std::uint8_t digit = HexText::digitValue(c);
        if (digit == HexText::kNotDigit && !isSpace(c)) {
            // The offset counts from 0 and includes white space: "4 g" reports 2.
            lastError_ = "not a hexadecimal digit at offset " + std::to_string(offset_);
            return false;
        }
        ++offset_;
        if (digit == HexText::kNotDigit)
            continue;
        if (high_ < 0) {
            high_ = digit;
        } else {
            // Digits 4 and f give 4 << 4 | 15, which is 0x4f.
            bytes.push_back(static_cast<std::uint8_t>(high_ << 4 | digit));
            high_ = -1;
        }
    }
    return true;
}

bool HexCaptureDecoder::finish()
{
    if (lastError_.empty() && high_ >= 0)
        lastError_ = "odd number of hexadecimal digits";
    return lastError_.empty();
}

} // namespace norvalis
