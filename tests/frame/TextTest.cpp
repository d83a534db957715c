/*
 * Checks that Text behaves as an optional string whether its characters fit the inline room or go
 * past it. Samples of both kinds are copied, moved, reassigned and reset, and the later tests join
 * parts and write characters directly. Several steps feed a Text its own characters, which holds
 * only if the old contents are read before they are overwritten.
 */
#include "frame/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace norvalis {
namespace {

// Lengths around the end of the inline room, where the two forms meet.
const std::vector<std::string> kSamples = {"", "OL", std::string(Text::kInlineSize, 'x'),
                                           std::string(Text::kInlineSize + 1, 'y'), std::string(300, 'z'),
                                           std::string("nul\0inside", 10)};

TEST(Text, absentIsNotEmpty)
{
    const Text absent;
    const Text empty("");
    EXPECT_FALSE(absent.has_value());
    EXPECT_TRUE(empty.has_value());
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, std::nullopt);
    EXPECT_NE(empty, std::nullopt);
    EXPECT_NE(absent, "");
    EXPECT_EQ(absent.value_or("none"), "none");
}

TEST(Text, keepsEveryByteAndCopiesStayIndependent)
{
    for (const std::string& sample : kSamples) {
        Text text(sample);
        EXPECT_EQ(*text, sample);
        EXPECT_EQ(text->size(), sample.size());
        Text copy = text;
        Text assigned;
        assigned = copy;
        // Changing the source after both copies were made shows that neither shares its
        // characters.
        text = Text("changed");
        EXPECT_EQ(copy, sample) << sample.size();
        EXPECT_EQ(assigned, sample) << sample.size();
        Text moved = std::move(copy);
        EXPECT_EQ(moved, sample) << sample.size();
        // A moved-from Text may be assigned again; what it holds before that is not checked.
        copy = "reused after a move";
        EXPECT_EQ(copy, "reused after a move");
        moved = moved; // self-assignment keeps the text
        EXPECT_EQ(moved, sample);
        moved = *moved; // and so does assigning its own characters
        EXPECT_EQ(moved, sample);
        moved.reset();
        EXPECT_FALSE(moved.has_value());
    }
}

TEST(Text, joinsPartsPastTheInlineRoomAndFromItself)
{
    Text text;
    EXPECT_EQ(text.assignJoined({"UL:", "230", " V"}), "UL:230 V");
    EXPECT_EQ(text.assignJoined({}), "");
    // Two halves are always longer than kInlineSize, whether that is even or odd, so the join has
    // to leave the inline room.
    const std::string half(Text::kInlineSize / 2 + 1, 'h');
    EXPECT_EQ(text.assignJoined({half, half, "!"}), half + half + "!");
    text = "> ";
    EXPECT_EQ(text.assignJoined({*text, *text}), "> > ");
    text = half + half;
    // The part refers to the target's own characters, and the "<" in front shifts them by one
    // place.
    EXPECT_EQ(text.assignJoined({"<", *text}), "<" + half + half);
}

TEST(Text, writesCharactersInPlace)
{
    Text text(std::string(100, 'l'));
    // The callback returns the new length, so the text shrinks from 100 characters to 2.
    text.write([](char* chars) {
        chars[0] = 'o';
        chars[1] = 'k';
        return 2;
    });
    EXPECT_EQ(text, "ok");
}

} // namespace
} // namespace norvalis
