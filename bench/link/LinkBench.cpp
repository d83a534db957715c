// Decoder and frame extractor throughput:
//   norvalis_link_bench --benchmark_counters_tabular=true
#include "bench/SideBySide.h"
#include "frame/FrameBuilder.h"
#include "frame/FrameExtractor.h"
#include "frame/FrameLayout.h"
#include "frame/HexText.h"
#include "frame/QV7310protocal.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

namespace norvalis {
namespace {

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kChunk = 128; // what the accessory session reads at a time
using frame::kFrameSize;
using frame::kFrameTextSize;
using frame::kMarkerText;

// One typical frame of each function (RCD twice: a single test and an Auto step).
std::vector<FrameParts> sampleFrames()
{
    const struct {
        char function;
        std::uint8_t mode;
    } kinds[] = {{'1', 0}, {'2', 2}, {'3', 1}, {'4', 0}, {'5', 0}, {'6', 2}, {'6', 0}};
    std::vector<FrameParts> frameParts;
    for (const auto& kind : kinds) {
        FrameParts parts;
        parts.function = kind.function;
        parts.settings = {kind.mode, 1, 1, 1, 1};
        parts.values = {FrameParts::Value{12345, 0x12}, {230, 0x01}, {2304, 0x81}, {50, 0x00}};
        parts.indicator = 0x0A;
        parts.voltageA = 231;
        parts.voltageB = 400;
        frameParts.push_back(parts);
    }
    return frameParts;
}

// As the link handler decodes a frame.
ReadingRecord parse7310Data(std::string_view frameText)
{
    return QV7310protocal::recordOfText(frameText);
}

void DecodeFrameText(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (const FrameParts& parts : sampleFrames())
        texts.push_back(FrameBuilder::buildText(parts));
    std::size_t i = 0;
    for (auto _ : state) {
        ReadingRecord record = parse7310Data(texts[i]);
        benchmark::DoNotOptimize(record);
        i = (i + 1) % texts.size();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeFrameText);

std::uint8_t nibble(char digit)
{
    return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
}

// The floor of extracting and decoding: what any reader of this stream does at the least. Each
// chunk as hexadecimal text, each marker found with string_view::find, the frame's digits back
// to bytes in a plain loop. Returns the frames found.
std::size_t floorFrames(const std::vector<std::uint8_t>& stream)
{
    std::string text;
    std::array<std::uint8_t, kFrameSize> bytes{};
    std::size_t frames = 0;
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
        HexText::append(text, stream.data() + at, std::min(kChunk, stream.size() - at));
        std::size_t from = 0;
        for (;;) {
            const std::size_t marker = std::string_view(text).find(kMarkerText, from);
            if (marker == std::string_view::npos || marker + kFrameTextSize > text.size())
                break;
            for (std::size_t i = 0; i < kFrameSize; ++i)
                bytes[i] = static_cast<std::uint8_t>(nibble(text[marker + 2 * i]) << 4 | nibble(text[marker + 2 * i + 1]));
            benchmark::DoNotOptimize(bytes);
            ++frames;
            from = marker + kFrameTextSize;
        }
        text.erase(0, from);
    }
    return frames;
}

// Feeds the bytes in session-sized chunks, decoding every frame as the link handler does;
// beside it, in the same iteration, the floor above (floor_ms, ratio).
void ExtractAndDecode(benchmark::State& state)
{
    const std::vector<FrameParts> frameParts = sampleFrames();
    std::vector<std::uint8_t> stream;
    for (std::size_t n = 0; stream.size() + 36 <= kMiB; ++n) {
        const auto frame = FrameBuilder::build(frameParts[n % frameParts.size()]);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::size_t frames = 0;
    bench::SideBySide figures;
    for (auto _ : state) {
        std::size_t decoded = 0;
        figures.addProject(bench::SideBySide::millisecondsOf([&] {
            FrameExtractor extractor([&](std::string_view text) {
                ReadingRecord record = parse7310Data(text);
                benchmark::DoNotOptimize(record);
                ++decoded;
            });
            for (std::size_t at = 0; at < stream.size(); at += kChunk)
                extractor.appendBytes(stream.data() + at, std::min(kChunk, stream.size() - at));
        }));
        std::size_t found = 0;
        figures.addFloor(bench::SideBySide::millisecondsOf([&] { found = floorFrames(stream); }));
        if (decoded != stream.size() / kFrameSize || found != decoded)
            state.SkipWithError("frames lost");
        frames += decoded;
    }
    figures.report(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(ExtractAndDecode)->Unit(benchmark::kMillisecond);

// Hands decoded records on as the link handler does, by copy (44 texts each); beside it the
// floor of copying as many bytes with memcpy.
void CopyRecord(benchmark::State& state)
{
    std::vector<ReadingRecord> records;
    for (const FrameParts& parts : sampleFrames())
        records.push_back(parse7310Data(FrameBuilder::buildText(parts)));
    constexpr std::size_t kCopies = 4096;
    constexpr std::size_t kSize = sizeof(ReadingRecord);
    std::vector<ReadingRecord> copies(kCopies);
    std::vector<unsigned char> from(records.size() * kSize, 0x5A);
    std::vector<unsigned char> to(kCopies * kSize);
    bench::SideBySide figures;
    for (auto _ : state) {
        figures.addProject(bench::SideBySide::millisecondsOf([&] {
            for (std::size_t i = 0; i < kCopies; ++i)
                copies[i] = records[i % records.size()];
            benchmark::ClobberMemory();
        }));
        figures.addFloor(bench::SideBySide::millisecondsOf([&] {
            for (std::size_t i = 0; i < kCopies; ++i)
                std::memcpy(to.data() + i * kSize, from.data() + i % records.size() * kSize, kSize);
            benchmark::ClobberMemory();
        }));
    }
    figures.report(state);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCopies), benchmark::Counter::kIsRate);
}
BENCHMARK(CopyRecord)->Unit(benchmark::kMillisecond);

// Random bytes whose hexadecimal text holds no marker anywhere: no digit 7 at all.
void ScanWithoutMarker(benchmark::State& state)
{
    std::mt19937 random(3);
    std::vector<std::uint8_t> stream(kMiB);
    for (auto& byte : stream) {
        do
            byte = static_cast<std::uint8_t>(random());
        while ((byte >> 4) == 7 || (byte & 0xF) == 7);
    }
    std::size_t largestBuffer = 0;
    for (auto _ : state) {
        FrameExtractor extractor([](std::string_view) { std::abort(); });
        for (std::size_t at = 0; at < stream.size(); at += kChunk) {
            extractor.appendBytes(stream.data() + at, kChunk);
            largestBuffer = std::max(largestBuffer, extractor.buffer().capacity());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["buffer capacity"] = static_cast<double>(largestBuffer);
}
BENCHMARK(ScanWithoutMarker)->Unit(benchmark::kMillisecond);

// The same, with the marker's first digits everywhere: the worst case for the search.
void ScanNearMarkers(benchmark::State& state)
{
    std::vector<std::uint8_t> stream;
    while (stream.size() < kMiB)
        for (const std::uint8_t byte : {0x7E, 0x0D, 0x1F})
            stream.push_back(byte);
    stream.resize(kMiB);
    for (auto _ : state) {
        FrameExtractor extractor([](std::string_view) { std::abort(); });
        for (std::size_t at = 0; at < stream.size(); at += kChunk)
            extractor.appendBytes(stream.data() + at, kChunk);
        benchmark::DoNotOptimize(extractor.buffer().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(ScanNearMarkers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

BENCHMARK_MAIN();
