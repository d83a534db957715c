/*
 * Checks how FrameExtractor cuts a stream of hex text into 72-character frames that start with the
 * marker 7e0d1e, wherever the chunks happen to break. Fixed cases pin what is delivered and what
 * stays in the buffer; randomized ones feed the same stream to ReferenceExtractor, whose answer
 * counts as correct. Frames reach the tests through a handler that stores them in Collected, so
 * both sides end as vectors of strings that compare directly.
 */
#include "frame/FrameBuilder.h"
#include "frame/FrameExtractor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace norvalis {
namespace {

// The receive-buffer algorithm as plainly as it can be written, with an unbounded buffer.
class ReferenceExtractor {
public:
    // The search starts again at index 0 on each call, since no position is kept between calls.
    // Text ahead of a marker goes only when that frame is cut out, so without a marker the buffer
    // just grows.
    void append(const std::string& text)
    {
        buffer += text;
        if (buffer.size() < 7)
            return;
        std::size_t i = 0;
        while (i < buffer.size()) {
            // Fewer than six characters cannot hold a marker, but they may be the start of one, so
            // they wait for the next call.
            if (buffer.size() - i < 6)
                break;
            if (buffer.compare(i, 6, "7e0d1e") == 0) {
                // The marker is there but its frame is not complete. Stopping here, not searching
                // on, keeps a later marker from being taken first.
                if (buffer.size() < i + 72)
                    break;
                frames.push_back(buffer.substr(i, 72));
                buffer = buffer.substr(i + 72);
                i = 0;
            } else {
                ++i;
            }
        }
    }

    std::string buffer;
    std::vector<std::string> frames;
};

// The handler captures this, so a Collected must stay where it was built: a copied handler would
// still point at the original. The frames vector is declared first and is therefore ready before
// the extractor that fills it.
struct Collected {
    std::vector<std::string> frames;
    FrameExtractor extractor{[this](std::string_view frame) { frames.emplace_back(frame); }};
};

// Different raw numbers let a test tell which frame arrived, and in which order.
std::string frameText(std::uint16_t raw)
{
    FrameParts parts;
    parts.function = '3';
    parts.values[0] = {raw, 0x01};
    return FrameBuilder::buildText(parts);
}

TEST(FrameExtractor, TwoFramesInOneChunkLeaveAnEmptyBuffer)
{
    Collected c;
    c.extractor.append(frameText(1) + frameText(2));
    EXPECT_EQ(c.frames, (std::vector<std::string>{frameText(1), frameText(2)}));
    EXPECT_EQ(c.extractor.buffer(), "");
}

TEST(FrameExtractor, IncompleteFrameWaitsForTheRest)
{
    Collected c;
    const std::string second = frameText(2);
    c.extractor.append(frameText(1) + second.substr(0, 30));
    EXPECT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.extractor.buffer(), second.substr(0, 30));
    c.extractor.append(second.substr(30));
    EXPECT_EQ(c.frames, (std::vector<std::string>{frameText(1), second}));
    EXPECT_EQ(c.extractor.buffer(), "");
}

TEST(FrameExtractor, BytesBeforeAFrameGoWithIt)
{
    Collected c;
    const std::uint8_t garbage[] = {0x00, 0xFF};
    const auto frame = FrameBuilder::build(FrameParts{});
    c.extractor.appendBytes(garbage, 2);
    c.extractor.appendBytes(frame.data(), 15);
    // Until the frame is complete, what came before its marker stays too.
    EXPECT_EQ(c.extractor.buffer(), "00ff" + FrameBuilder::toHex(frame.data(), 15));
    c.extractor.appendBytes(frame.data() + 15, frame.size() - 15);
    EXPECT_EQ(c.frames, (std::vector<std::string>{FrameBuilder::toHex(frame.data(), frame.size())}));
    EXPECT_EQ(c.extractor.buffer(), "");
}

TEST(FrameExtractor, MarkerAloneOrWithAPartialFrameStays)
{
    Collected c;
    c.extractor.append("7e0d1e");
    EXPECT_EQ(c.extractor.buffer(), "7e0d1e");
    // Characters 6 to 65 of the frame: with the six of the marker that makes 66, six short of a
    // whole frame.
    const std::string partial = frameText(3).substr(6, 60);
    c.extractor.append(partial);
    EXPECT_EQ(c.extractor.buffer(), "7e0d1e" + partial);
    EXPECT_TRUE(c.frames.empty());
}

TEST(FrameExtractor, MarkerAtAnOddPosition)
{
    Collected c;
    // Bytes 07 e0 d1 e0 ...: the marker text starts at character 1.
    std::string stream = "07e0d1e0";
    // 8 + 70 = 78 characters: the frame takes positions 1 to 72 and the last five stay in the
    // buffer.
    stream += std::string(70, 'a');
    c.extractor.append(stream);
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0], stream.substr(1, 72));
    EXPECT_EQ(c.extractor.buffer(), stream.substr(73));
}

TEST(FrameExtractor, MarkerSplitAcrossChunks)
{
    Collected c;
    const std::string frame = frameText(4);
    c.extractor.append("abcdef0123");
    EXPECT_EQ(c.extractor.buffer(), "abcdef0123") << "a short run without a marker stays whole";
    c.extractor.append(frame.substr(0, 4));
    EXPECT_EQ(c.extractor.buffer(), "abcdef0123" + frame.substr(0, 4));
    c.extractor.append(frame.substr(4));
    EXPECT_EQ(c.frames, std::vector<std::string>{frame});
    EXPECT_EQ(c.extractor.buffer(), "");
}

TEST(FrameExtractor, WithoutAHandlerFramesAreStillConsumed)
{
    FrameExtractor extractor{FrameExtractor::FrameHandler()};
    extractor.append(frameText(1) + frameText(2) + "7e0d");
    EXPECT_EQ(extractor.buffer(), "7e0d");
}

TEST(FrameExtractor, MemoryStaysFlatWithoutMarkers)
{
    Collected c;
    const std::string noMarker(4 << 20, 'e');
    c.extractor.append(noMarker);
    std::vector<std::uint8_t> bytes(1 << 20, 0xE0);
    c.extractor.appendBytes(bytes.data(), bytes.size());
    // Five characters are kept, one less than the marker's length, because a marker split between
    // chunks can have at most five already received.
    EXPECT_EQ(c.extractor.buffer(), "0e0e0");
    EXPECT_LT(c.extractor.buffer().capacity(), 64u * 1024) << "the buffer never held the whole input";
    EXPECT_TRUE(c.frames.empty());

    // Past the bound, a frame begun after a long run without a marker still waits and completes.
    const std::string frame = frameText(5);
    // The run of e is dropped although its frame is still incomplete, unlike short garbage, which
    // stays until the frame after it is cut out.
    c.extractor.append(std::string(FrameExtractor::kBufferBound, 'e') + frame.substr(0, 30));
    EXPECT_EQ(c.extractor.buffer(), frame.substr(0, 30));
    c.extractor.append(frame.substr(30));
    EXPECT_EQ(c.frames, std::vector<std::string>{frame});
}

// Streams of frames, garbage, partial and odd-position markers, frames cut short by the next
// marker, and truncated frames.
std::string randomStream(std::mt19937& random)
{
    static const char* kDigits = "0123456789abcdef";
    const std::string marker = "7e0d1e";
    std::uniform_int_distribution<int> kind(0, 7), small(0, 90), digit(0, 15);
    std::string stream;
    const int pieces = std::uniform_int_distribution<int>(1, 40)(random);
    for (int p = 0; p < pieces; ++p) {
        // Kinds 0 and 1 both give a whole frame, and 6 and 7 both fall to the random digits, so
        // each of these pairs makes up about a quarter of the pieces.
        switch (kind(random)) {
        case 0:
        case 1: stream += frameText(static_cast<std::uint16_t>(small(random))); break;
        case 2: stream += marker.substr(0, 1 + small(random) % 5); break;
        case 3: stream += std::string(1, kDigits[digit(random)]) + marker; break;
        case 4: stream += frameText(7).substr(0, small(random) % 72); break;
        case 5: stream += "07e0d1e0"; break;
        default:
            for (int n = small(random); n > 0; --n)
                stream += kDigits[digit(random)];
        }
    }
    return stream;
}

TEST(FrameExtractor, DeliversExactlyTheFramesOfTheUnboundedAlgorithm)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        const std::string stream = randomStream(random);
        ReferenceExtractor reference;
        Collected bounded;
        std::size_t at = 0;
        // Odd rounds use chunks of 1 to 9 characters, which often split the marker; even rounds go
        // up to 300, enough for four frames at once.
        std::uniform_int_distribution<std::size_t> chunk(1, round % 2 ? 9 : 300);
        while (at < stream.size()) {
            const std::string piece = stream.substr(at, chunk(random));
            at += piece.size();
            reference.append(piece);
            bounded.extractor.append(piece);
            // Comparing after each chunk also catches a frame that is right but delivered too
            // late.
            ASSERT_EQ(bounded.frames, reference.frames) << "round " << round << " at " << at;
            // These streams stay below the bound, so the buffers are the same too.
            ASSERT_LE(stream.size(), FrameExtractor::kBufferBound);
            ASSERT_EQ(bounded.extractor.buffer(), reference.buffer) << "round " << round << " at " << at;
        }
    }
}

TEST(FrameExtractor, BytesAndTextGiveTheSameFrames)
{
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round) {
        std::string stream = randomStream(random);
        // Two digits make one byte, so an odd stream gets one more digit before either side sees
        // it.
        if (stream.size() % 2)
            stream += "0";
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < stream.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(stream.substr(i, 2), nullptr, 16)));
        ReferenceExtractor reference;
        reference.append(stream);
        Collected bounded;
        std::size_t at = 0;
        while (at < bytes.size()) {
            // The reference took the whole stream in one call while these chunks are 1 to 128
            // bytes, so the frames must not depend on the chunking.
            const std::size_t take = std::min<std::size_t>(bytes.size() - at, 1 + random() % 128);
            bounded.extractor.appendBytes(bytes.data() + at, take);
            at += take;
        }
        ASSERT_EQ(bounded.frames, reference.frames) << "round " << round;
    }
}

} // namespace
} // namespace norvalis
