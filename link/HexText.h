#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace norvalis {

// Bytes as the link handler keeps them: two lower-case hexadecimal digits per byte ("%02x").
class HexText {
public:
    static void append(std::string& text, const std::uint8_t* bytes, std::size_t count)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        const std::size_t start = text.size();
        text.resize(start + 2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            text[start + 2 * i] = kDigits[bytes[i] >> 4];
            text[start + 2 * i + 1] = kDigits[bytes[i] & 0xF];
        }
    }
};

} // namespace norvalis
