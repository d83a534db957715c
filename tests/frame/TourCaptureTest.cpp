// The shipped capture must be exactly what the tour generator builds. To regenerate it after a
// change to the tour: NORVALIS_WRITE_CAPTURES=1 tests/frame/norvalis_frame_tests --gtest_filter='TourCapture.*'
#include "tests/frame/Decode.h"
#include "tests/frame/TourCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace norvalis {
namespace {

using test::TourCapture;

// Points into the source tree, so regenerating changes the shipped files themselves.
const std::string kCaptures = std::string(NORVALIS_SOURCE_DIR) + "/resources/captures/";

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void expectFile(const std::string& path, const std::string& expected)
{
    // Only the presence of the variable counts, not its value. The file is read back and compared
    // after writing too.
    if (std::getenv("NORVALIS_WRITE_CAPTURES"))
        writeFile(path, expected);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "cannot open " << path;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(content.size(), expected.size()) << path;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole contents.
    EXPECT_TRUE(content == expected) << path << " differs from the tour generator";
}

TEST(TourCapture, ShippedFilesAreTheGeneratorsOutput)
{
    const auto bytes = TourCapture::bytes();
    // Twenty frames of 36 bytes make 720 bytes here, and 73 characters a line with the newline
    // make 1460 in tour.hex.
    expectFile(kCaptures + "tour.bin", std::string(bytes.begin(), bytes.end()));
    expectFile(kCaptures + "tour.hex", TourCapture::hexText());
}

TEST(TourCapture, VisitsEveryFunctionAndEveryAutoStep)
{
    std::set<std::uint8_t> functions;
    std::set<std::string> titles;
    for (const FrameParts& parts : TourCapture::frames()) {
        const ReadingRecord r = test::Decode::frame(parts);
        functions.insert(r.iFunction);
        // A frame without a title adds "(none)", which makes the comparison of titles fail.
        titles.insert(r.strfunction.value_or("(none)"));
    }
    // No tour frame is built with function '7', and a frame carrying that byte is rejected, so the
    // '7' has to come from the decoder, which reports it for a frame built with another function.
    EXPECT_EQ(functions, (std::set<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7'}));
    EXPECT_EQ(titles, (std::set<std::string>{"EARTH", "INSULATION", "LOW OHM", "VOLTAGE/PHASE,Voltage",
                                             "VOLTAGE/PHASE,Phase", "LOOP/PFC", "X1", "X1/2", "RAMP", "Auto"}));
}

} // namespace
} // namespace norvalis
