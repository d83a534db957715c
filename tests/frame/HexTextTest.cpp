#include "frame/HexText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace norvalis {
namespace {

// Every byte value, at every offset of the sixteen-byte blocks and of the bytes after them,
// for lengths on both sides of a block; appended after text already there.
TEST(HexText, MatchesPrintfForEveryByteAndLength)
{
    std::vector<std::string> printed(256);
    for (unsigned value = 0; value < printed.size(); ++value) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", value);
        printed[value] = pair;
    }
    std::vector<std::uint8_t> all(256 + 40);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    for (std::size_t offset = 0; offset < 40; ++offset)
        for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 256u}) {
            std::string expected = "7e";
            for (std::size_t i = offset; i < offset + length; ++i)
                expected += printed[all[i]];
            std::string text = "7e";
            HexText::append(text, all.data() + offset, length);
            ASSERT_EQ(text, expected) << offset << " " << length;
        }
}

} // namespace
} // namespace norvalis
