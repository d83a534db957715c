// norvalis-cli decode, run as the built program.
#include "frame/FrameBuilder.h"
#include "tests/cli/CommandRun.h"
#include "tests/frame/Decode.h"
#include "tests/cli/JsonCanon.h"
#include "tests/frame/TourCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using test::CommandRun;
using test::Decode;
using test::JsonCanon;

const std::string kCli = NORVALIS_CLI;
const std::string kCaptures = std::string(NORVALIS_SOURCE_DIR) + "/resources/captures/";

// The arguments reach the shell as they stand, so one string can hold several options; a path in
// them has to be quoted by the caller.
CommandRun decode(const std::string& arguments, const std::string& input = "")
{
    return CommandRun::run(CommandRun::quote(kCli) + " decode " + arguments, input);
}

std::string bytesOf(const FrameParts& parts)
{
    const auto frame = FrameBuilder::build(parts);
    return std::string(frame.begin(), frame.end());
}

// The expected side of the tour tests, computed from the frames in TourCapture. The capture files
// have to hold the same frames in the same order.
std::vector<ReadingRecord> tourRecords()
{
    std::vector<ReadingRecord> records;
    for (const FrameParts& parts : test::TourCapture::frames())
        records.push_back(Decode::frame(parts));
    return records;
}

// Reads the lines back through JsonCanon and compares them record by record. The size check is
// fatal because the loop indexes read by the position in records; it ends this helper only, and
// the calling test goes on.
void expectRecords(const std::string& jsonLines, const std::vector<ReadingRecord>& records, const std::string& label)
{
    const auto read = JsonCanon::read(jsonLines);
    ASSERT_EQ(read.size(), records.size()) << label;
    for (std::size_t i = 0; i < records.size(); ++i)
        JsonCanon::expectRecord(read[i], records[i], label + ", record " + std::to_string(i));
}

// Counts line breaks, so a last line without one is not counted and empty text gives 0.
std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Only the first run is read back as JSON. The hex and frame runs have to print the same bytes as
// that run, which carries its check over to them.
TEST(DecodeCommand, TourDecodesAlikeFromBytesHexAndFrameTexts)
{
    const CommandRun bytes = decode(CommandRun::quote(kCaptures + "tour.bin"));
    ASSERT_EQ(bytes.exitCode, 0) << bytes.err;
    EXPECT_EQ(bytes.err, "");
    expectRecords(bytes.out, tourRecords(), "tour.bin");

    const CommandRun hex = decode("--hex " + CommandRun::quote(kCaptures + "tour.hex"));
    EXPECT_EQ(hex.exitCode, 0) << hex.err;
    EXPECT_EQ(hex.out, bytes.out);
    const CommandRun frames = decode("--frame", test::TourCapture::hexText());
    EXPECT_EQ(frames.exitCode, 0) << frames.err;
    EXPECT_EQ(frames.out, bytes.out);
}

TEST(DecodeCommand, RawBytesGoThroughTheExtractor)
{
    FrameParts parts = Decode::parts('6');
    parts.values[0] = {253, 0x92};
    // The garbage is built with an explicit length of 3, since its first byte is a NUL that would
    // otherwise end the text at once. The cut at 18 bytes leaves half of a 36-byte frame.
    const std::string frame = bytesOf(parts);
    // Garbage, a frame, half a frame: one record, the half frame waits for data that never comes.
    const CommandRun run = decode("", std::string("\x00\xff\x7e", 3) + frame + frame.substr(0, 18));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectRecords(run.out, {Decode::frame(parts)}, "stdin");
}

TEST(DecodeCommand, HexIgnoresCaseAndWhiteSpaceAnywhere)
{
    FrameParts parts = Decode::parts('4');
    parts.values[0] = {2304, 0x11};
    std::string text = FrameBuilder::buildText(parts);
    std::string spaced = " 0";
    // Upper-cases each digit and scatters white space by position: a blank follows digits 0 and 5,
    // a line break with a tab follows digits 3 and 10. Digit 10 meets both conditions and the line
    // break wins, as it is tested first. The breaks thus fall inside bytes as well as between
    // them.
    for (std::size_t i = 0; i < text.size(); ++i) {
        spaced += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        spaced += i % 7 == 3 ? "\r\n\t" : i % 5 == 0 ? " " : "";
    }
    // The leading digit shifts the frame to an odd position: the marker is still found.
    const CommandRun run = decode("--hex", spaced + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectRecords(run.out, {Decode::frame(parts)}, "spaced hex");
}

TEST(DecodeCommand, BadHexCharacterStopsAfterTheFramesBeforeItAndNamesTheOffset)
{
    const std::string good = FrameBuilder::buildText(Decode::parts('1'));
    // The bad character sits inside the second of three frames. A frame is 72 digits, so its
    // offset, counted from 0, is 72 + 1 for the line break + 10 = 83. The third frame is whole,
    // yet it must not be printed.
    const CommandRun run = decode("--hex", good + "\n" + good.substr(0, 10) + "x" + good.substr(10) + "\n" + good);
    EXPECT_EQ(run.exitCode, 2);
    expectRecords(run.out, {Decode::frame(Decode::parts('1'))}, "the frame before the bad character");
    EXPECT_NE(run.err.find("offset 83"), std::string::npos) << run.err;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
}

// Input that never ends: each record is printed as its frame completes, --count ends the run,
// and memory stays bounded meanwhile (the pipe after the frame is endless).
TEST(DecodeCommand, HexFromALivePipeIsDecodedAsItArrives)
{
    const std::string good = FrameBuilder::buildText(Decode::parts('3'));
    // The outer parentheses make the redirections of CommandRun cover the whole pipeline. Its
    // status is that of timeout, which passes on the program's own status, or gives 124 if the
    // program had to be stopped after 20 seconds.
    const CommandRun run = CommandRun::run("({ printf '%s\\n' " + good + "; yes 00; } | timeout 20 "
                                           + CommandRun::quote(kCli) + " decode --hex --count 1)");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectRecords(run.out, {Decode::frame(Decode::parts('3'))}, "live hex");
}

// Input that stays open after a frame: its record reaches the pipe before the input ends,
// though lines are written out in blocks (the run is cut off while the input is still open).
TEST(DecodeCommand, ARecordIsPrintedWhileTheInputStaysOpen)
{
    const FrameParts parts = Decode::parts('5');
    const std::string text = FrameBuilder::buildText(parts);
    // The raw frame as octal escapes for the shell's printf, because a NUL byte cannot stand in a
    // command line. Each byte gives three digits, from its top two bits and then three bits twice:
    // 0x7e is 1, 7, 6 and becomes \176.
    const std::string octal = [&] {
        std::string escaped;
        for (const unsigned char byte : bytesOf(parts))
            escaped += "\\" + std::to_string(byte >> 6) + std::to_string(byte >> 3 & 7) + std::to_string(byte & 7);
        return escaped;
    }();
    // In the two text modes the line break is left as an escape for printf to turn into a real
    // one; the raw mode gets the bytes of the frame and nothing after them.
    const struct {
        const char* mode;
        std::string printed;
    } cases[] = {{"--hex", text + "\\n"}, {"--frame", text + "\\n"}, {"", octal}};
    for (const auto& c : cases) {
        // The input stays open for 3 seconds but timeout strikes after 1.5. Its status 124 shows
        // that the program was still waiting for input then, so the record in the output was not
        // released by the end of the input.
        const CommandRun run = CommandRun::run("({ printf '" + c.printed + "'; sleep 3; } | timeout 1.5 "
                                               + CommandRun::quote(kCli) + " decode " + c.mode + ")");
        EXPECT_EQ(run.exitCode, 124) << c.mode << ": the run was to be cut off";
        expectRecords(run.out, {Decode::frame(parts)}, std::string("open input ") + c.mode);
    }
}

// Endless frames into a full device: the run ends at the failed write instead of decoding on.
TEST(DecodeCommand, AFailingStandardOutputEndsTheRun)
{
    const std::string good = FrameBuilder::buildText(Decode::parts('2'));
    // The inner redirection to /dev/full replaces standard output for the program alone; its error
    // text still reaches the file that CommandRun reads. A program that went on decoding would be
    // stopped by timeout and give 124 instead of 1.
    const CommandRun run = CommandRun::run("(yes " + good + " | timeout 20 " + CommandRun::quote(kCli)
                                           + " decode --hex > /dev/full)");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
}

// 300 MB without a line break: dropped as one undecodable line, without the search for its end
// starting over at every chunk (which took minutes).
TEST(DecodeCommand, AnOverlongFrameLineIsOneZeroRecord)
{
    const std::string good = FrameBuilder::buildText(Decode::parts('4'));
    // The filler is the letter a, itself a hex digit, so no character in the line is wrong by
    // itself. The good frame after the line break shows that reading picks up again at the next
    // line.
    const CommandRun run = CommandRun::run("({ head -c 300000000 /dev/zero | tr '\\0' a; printf '\\n%s\\n' " + good
                                           + "; } | timeout 60 " + CommandRun::quote(kCli) + " decode --frame)");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectRecords(run.out, {ReadingRecord{}, Decode::frame(Decode::parts('4'))}, "overlong line");
}

TEST(DecodeCommand, AnAccessoryLinkLeavesTheApplicationsSettingsAlone)
{
    char pattern[] = "/tmp/norvalis-cli-config-XXXXXX";
    const std::string config = ::mkdtemp(pattern);
    std::filesystem::create_directories(config + "/norvalis");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the program starts.
    std::ofstream(config + "/norvalis/defaults.conf") << "bluestate=1\nfirstiZan=1\n";
    const CommandRun run = CommandRun::run("XDG_CONFIG_HOME=" + config + " " + CommandRun::quote(kCli)
                                           + " decode --accessory sim --count 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lineCount(run.out), 2u);
    std::ifstream in(config + "/norvalis/defaults.conf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bluestate=1\nfirstiZan=1\n");
    // The settings file has to stay the only entry: a second file left beside it would fail the
    // test even with the settings unchanged.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config + "/norvalis"), {}), 1);
    std::filesystem::remove_all(config);
}

// A recorded capture that is endless stops at SIGTERM, well before the KILL that follows.
TEST(DecodeCommand, AnEndlessReplayStopsAtSigterm)
{
    // TERM comes after 1 second and KILL 3 seconds later. A run that needed the KILL ends with
    // 137, which is 128 + 9.
    const CommandRun run = CommandRun::run("timeout -k 3 -s TERM 1 " + CommandRun::quote(kCli)
                                           + " decode --accessory replay:/dev/zero@max");
    EXPECT_NE(run.exitCode, 137) << "killed: SIGTERM was not heard";
    EXPECT_EQ(run.out, "");
}

TEST(DecodeCommand, FrameLinesAreDecodedWithoutTheExtractor)
{
    FrameParts parts = Decode::parts('2');
    parts.values[0] = {125, 0x12};
    std::string moved = FrameBuilder::buildText(parts);
    // Two hex digits make a byte, so characters 0 to 3 are bytes 0 and 1, and the replacement at
    // character 4 below changes byte 2, which is checked.
    moved.replace(0, 4, "0000"); // marker bytes 0 and 1 are not checked by the decoder
    std::string wrongMarker = moved;
    wrongMarker.replace(4, 2, "1f");
    // Six lines give four records. The empty line and the line of blanks give none; the wrong
    // marker and the five digits give a zero record each. The first frame ends in a carriage
    // return and line feed, the last has blanks before it and no line break after it, and both
    // still decode.
    const std::string input = moved + "\r\n\n   \n" + wrongMarker + "\n" + "7e0d1" + "\n  " + moved;
    const CommandRun run = decode("--frame", input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectRecords(run.out, {Decode::frame(parts), ReadingRecord{}, ReadingRecord{}, Decode::frame(parts)}, "frames");
}

// The limit holds for each kind of input and on either side of the mode option. A count of 0 is
// valid and prints nothing, unlike the negative count refused in the usage test.
TEST(DecodeCommand, CountStopsAfterThatManyRecords)
{
    const CommandRun run = decode("--count 3 " + CommandRun::quote(kCaptures + "tour.bin"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lineCount(run.out), 3u);
    EXPECT_EQ(lineCount(decode("--frame --count 0", test::TourCapture::hexText()).out), 0u);
    EXPECT_EQ(lineCount(decode("--count 2 --hex", test::TourCapture::hexText()).out), 2u);
}

// No input is not an error in any mode: the status is 0 and not even a zero record is printed.
TEST(DecodeCommand, EmptyInputPrintsNothing)
{
    for (const char* mode : {"", "--hex", "--frame"}) {
        const CommandRun run = decode(mode, "");
        EXPECT_EQ(run.exitCode, 0) << mode << run.err;
        EXPECT_EQ(run.out, "") << mode;
    }
}

TEST(DecodeCommand, UsageAndFileProblemsExitTwoWithOneLine)
{
    // Each case must leave standard output empty and put one line on standard error that names the
    // culprit. An accessory cannot be combined with a mode option or a file. The replay messages
    // show @4 after the path although the arguments give no such suffix. The path / can be opened
    // but not read, being a directory, so it tests the failing read rather than the failing open.
    const struct {
        const char* arguments;
        const char* mentions;
    } cases[] = {
        {"--hex --frame", "--hex"},
        {"--bogus", "--bogus"},
        {"--count", "--count"},
        {"--count -1", "--count"},
        {"--count 2x", "--count"},
        {"--accessory", "--accessory"},
        {"--accessory sim --hex", "--accessory"},
        {"--accessory sim somefile", "--accessory"},
        {"one two", "FILE"},
        {"/nonexistent/capture.bin", "/nonexistent/capture.bin"},
        {"/", "cannot read /"},
        {"--accessory replay:/nonexistent/capture.bin", "/nonexistent/capture.bin@4: cannot read the capture (No such"},
        {"--accessory replay:/", "replay:/@4: cannot read the capture (Is a directory)"},
    };
    for (const auto& c : cases) {
        const CommandRun run = decode(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(lineCount(run.err), 1u) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.arguments << ": " << run.err;
    }
}

// Help that was asked for goes to standard output with status 0, unlike the usage errors above. An
// option added to the command needs its word in this list to be covered.
TEST(DecodeCommand, HelpDocumentsEveryOption)
{
    const CommandRun run = decode("--help");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"--hex", "--frame", "--accessory", "--count", "FILE", "49", "55", "null", "Exit"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

} // namespace
} // namespace norvalis
