#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace norvalis {

// Bytes as the link handler keeps them: two lower-case hexadecimal digits per byte ("%02x").
// Sixteen bytes at a time in vector registers (GCC and Clang vector extensions, on any target),
// since every received byte passes here. Every reader of hexadecimal text reads its digits
// here too.
class HexText {
public:
    static constexpr std::uint8_t kNotDigit = 0xFF;

    // The value of a digit of either case, or kNotDigit.
    static constexpr std::uint8_t digitValue(char c) { return kDigitValues[static_cast<unsigned char>(c)]; }
    // The lower-case digit of a value 0..15.
    static constexpr char digit(unsigned value) { return kDigits[value & 0xF]; }

    static void append(std::string& text, const std::uint8_t* bytes, std::size_t count)
    {
        const std::size_t start = text.size();
        text.resize(start + 2 * count);
        char* out = text.data() + start;
        std::size_t i = 0;
        for (; i + kBlock <= count; i += kBlock)
            encodeBlock(bytes + i, out + 2 * i);
        for (; i < count; ++i) {
            out[2 * i] = kDigits[bytes[i] >> 4];
            out[2 * i + 1] = kDigits[bytes[i] & 0xF];
        }
    }

private:
    using Block = std::uint8_t __attribute__((vector_size(16)));
    static constexpr std::size_t kBlock = sizeof(Block);
    static constexpr char kDigits[] = "0123456789abcdef";
    static constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
        std::array<std::uint8_t, 256> values{};
        values.fill(kNotDigit);
        for (int c = 0; c < 10; ++c)
            values['0' + c] = static_cast<std::uint8_t>(c);
        for (int c = 0; c < 6; ++c)
            values['a' + c] = values['A' + c] = static_cast<std::uint8_t>(10 + c);
        return values;
    }();

    // Nibbles 0..15 to their digit characters.
    static Block digits(Block nibbles)
    {
        return nibbles + '0' + ((nibbles > 9) & ('a' - '0' - 10));
    }

    static void encodeBlock(const std::uint8_t* bytes, char* out)
    {
        Block block;
        std::memcpy(&block, bytes, kBlock);
        const Block high = digits(block >> 4);
        const Block low = digits(block & 0xF);
        const Block first = __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const Block second = __builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        std::memcpy(out, &first, kBlock);
        std::memcpy(out + kBlock, &second, kBlock);
    }
};

} // namespace norvalis
