// The display model fed with real frames through the decoder: the capture texts of decoded
// readings match the stored-data form to the character.
#include "frame/FrameBuilder.h"
#include "frame/QV7310protocal.h"
#include "live/model/DisplayModel.h"
#include "live/model/RcdSequence.h"
#include "platform/SharedState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace norvalis {
namespace {

constexpr std::uint8_t kSuppliesPresent = 0x08; // indicator bit 3; bit 0 clear: value 3 is N-PE
constexpr std::uint8_t kTestFlag = 0x02;        // test-state bit 1
constexpr std::uint8_t kMainNoData = 0x10;      // value-state bit 4

// Each call makes a new decoder object, so successive frames in a test are linked only through the
// model and shared state, not through this object.
ReadingRecord decode(const FrameParts& parts)
{
    QV7310protocal decoder;
    decoder.initFromString(FrameBuilder::buildText(parts));
    return decoder.getAllDataStructValue();
}

// settings holds option indexes, not quantities: mode 2 shows as X1 and mode 0 as Auto. The trip
// time is a bare integer whose decimal point comes from the status byte, so 253 with status 0x10
// reads 25.3.
FrameParts rcdParts(std::uint8_t mode, std::uint16_t tripTime, std::uint8_t mainStatus)
{
    FrameParts parts;
    parts.function = '6';
    parts.settings = {mode, 0 /*30mA*/, 0 /*AC G*/, 1 /*180°*/, 0};
    parts.values[0] = {tripTime, mainStatus};
    parts.values[1] = {125, 0x01}; // UF 12.5
    parts.values[2] = {0, 0x00};   // N-PE 0
    parts.values[3] = {50, 0x00};  // UL 50
    parts.indicator = kSuppliesPresent;
    parts.voltageA = 230;
    parts.voltageB = 230;
    return parts;
}

// In Auto mode the status byte carries the step number, and the trip time prints as a whole
// number: 15 at step 0 becomes "15ms".
FrameParts rcdAutoParts(std::uint16_t tripTime, std::uint8_t step)
{
    FrameParts parts = rcdParts(0, tripTime, step);
    parts.testState = kTestFlag;
    return parts;
}

class FrameDisplay : public ::testing::Test {
protected:
    // The Auto sequence keeps its position in rcdStep, outside the model, so a new DisplayModel
    // alone would not separate one test from the next.
    void SetUp() override { SharedState::resetAll(); }
    void show(const FrameParts& parts) { model.didReceive7310Data(decode(parts), true); }
    DisplayModel model;
};

TEST_F(FrameDisplay, insulationFrame)
{
    FrameParts parts;
    parts.function = '2';
    parts.settings = {2 /*500*/, 0 /*beeper off*/, 1 /*lock on*/, 2 /*0.5MΩ*/, 0};
    // The last argument of status() places the decimal point: 253 with 1 reads 25.3, while 512
    // with 0 stays 512.
    parts.values[0] = {253, FrameBuilder::status(false, 0, 1)};
    parts.values[1] = {512, FrameBuilder::status(false, 0, 0)};
    show(parts);
    EXPECT_EQ(model.strfunction(), "INSULATION");
    EXPECT_EQ(model.parameters(), "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ");
    EXPECT_EQ(model.results(), "25.3MΩ,512V");
    EXPECT_EQ(model.label(DisplayLabel::D1Unit).text, "MΩ");
    EXPECT_EQ(model.highlight(), 1);
}

TEST_F(FrameDisplay, lowOhmZeroingFromTheFrame)
{
    FrameParts parts;
    parts.function = '3';
    parts.settings = {2 /*2.0Ω*/, 1 /*beeper on*/, 0, 1 /*zeroed*/, 0};
    parts.values[0] = {12, FrameBuilder::status(false, 0, 2)};
    parts.values[1] = {210, FrameBuilder::status(false, 0, 0)};
    show(parts);
    EXPECT_EQ(model.parameters(), "Continuty=2.0Ω,Beeper=ON,ZERO=OK");
    // Only the zeroing setting changes between the two frames, so the second check fails if the
    // model keeps the earlier ZERO text.
    parts.settings[3] = 0;
    show(parts);
    EXPECT_EQ(model.parameters(), "Continuty=2.0Ω,Beeper=ON,ZERO=NG");
    EXPECT_EQ(model.results(), "0.12Ω,210mA");
}

TEST_F(FrameDisplay, rcdSingleTestFrame)
{
    show(rcdParts(2 /*X1*/, 253, 0x10));
    EXPECT_EQ(model.strfunction(), "X1");
    EXPECT_EQ(model.parameters(), "Trip current=30mA,Type Of RCD=AC G");
    EXPECT_EQ(model.results(), "Phase=180°,25.3mS,L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V");
}

TEST_F(FrameDisplay, rcdAutoSequenceOfFrames)
{
    // Steps as the tester numbers them: ×½ 0°, ×½ 180°, ×1 0°, ×1 180°, ×5 0°, ×5 180°.
    const std::uint16_t times[] = {15, 16, 20, 21, 9, 10};
    // Steps 4 and 5 are skipped: the ×5 pair is numbered 6 and 7, yet fills the fifth and sixth
    // rows.
    const std::uint8_t steps[] = {0, 1, 2, 3, 6, 7};
    // One opening frame and six pairs make thirteen frames. The zero readings count as part of the
    // sequence, so dropping one would shift the results that follow.
    show(rcdAutoParts(0, 0));
    for (int row = 0; row < 6; ++row) {
        show(rcdAutoParts(0, steps[row]));           // the tester still measuring
        show(rcdAutoParts(times[row], steps[row])); // its result
    }
    EXPECT_EQ(model.strfunction(), "Auto");
    EXPECT_EQ(model.parameters(), "Trip current=30mA,Type Of RCD=AC G");
    EXPECT_EQ(model.results(), "x1/2 0° :15ms,x1/2 180°:16ms,x1  0° :20ms,x1  180°:21ms,x5  0° :9ms,"
                               "x5  180°:10ms,,L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V");
    // The thirteenth frame brings the shared step back to its start.
    EXPECT_EQ(rcdStep, 0);
}

TEST_F(FrameDisplay, rcdAutoNoDataTripTime)
{
    FrameParts noData = rcdAutoParts(0, 0);
    noData.valueState = kMainNoData;
    show(rcdAutoParts(0, 0));
    show(rcdAutoParts(0, 0));
    // The third frame is where the first result falls in the full sequence. Its row shows dashes
    // on screen but an empty value in the capture text. The second row, not yet measured, still
    // has a blank before its unit.
    show(noData);
    EXPECT_EQ(model.label(DisplayLabel::RCD1Value).text, "----");
    EXPECT_THAT(model.results().str(), ::testing::StartsWith("x1/2 0° :ms,x1/2 180°: ms,"));
}

TEST_F(FrameDisplay, frameThatFailsValidation)
{
    show(rcdParts(2, 253, 0x10));
    FrameParts bad = rcdParts(2, 253, 0x10);
    // Function '7' makes the frame invalid. Function text, highlight and results are cleared, but
    // the parameters of the good frame before it remain.
    bad.function = '7';
    show(bad);
    EXPECT_FALSE(model.strfunction().has_value());
    EXPECT_EQ(model.highlight(), 0);
    EXPECT_EQ(model.results(), "");
    EXPECT_EQ(model.parameters(), "Trip current=30mA,Type Of RCD=AC G");
}

} // namespace
} // namespace norvalis
