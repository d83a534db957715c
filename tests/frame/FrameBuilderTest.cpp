/*
 * Checks the frame builder against literal hex and then against the decoder. The literal text
 * fixes each part's offset and byte order, which a round trip alone could not, since builder and
 * decoder might share a mistake. The round trip uses the same distinct parts, so a decoded field
 * read from the wrong place shows up as a wrong number.
 */
#include "frame/FrameBuilder.h"
#include "frame/QV7310protocal.h"
#include "tests/frame/Decode.h"

#include <gtest/gtest.h>

namespace norvalis {
namespace {

// Every part distinct, so a part written to the wrong offset shows.
FrameParts distinctParts()
{
    FrameParts parts;
    parts.function = '5';
    parts.settings = {0x01, 0x00, 0x03, 0x01, 0x01};
    parts.values = {FrameParts::Value{0x1211, 0x13}, {0x2221, 0x23}, {0x3231, 0xB3}, {0x4241, 0xC3}};
    parts.indicator = 0x4A;
    parts.valueState = 0x5B;
    parts.testState = 0x06;
    parts.voltageA = 0x7271;
    parts.voltageB = 0x8281;
    return parts;
}

TEST(FrameBuilder, PutsEveryPartAtItsOffset)
{
    // Two-byte numbers go out low byte first: the value 0x1211 with status 0x13 becomes 111213.
    EXPECT_EQ(FrameBuilder::buildText(distinctParts()),
              "7e0d1e" "0100030101" "55aa" "35" "00" "111213" "212223" "3132b3" "4142c3"
              "4a" "5b" "06" "7172" "8182" "0000000000");
}

TEST(FrameBuilder, StatusPacksSignUnitAndDecimals)
{
    // Sign in bit 7, unit in bits 4 to 6, decimals in bits 0 to 3: 0x80 + 0x30 + 0x02 = 0xB2.
    // Masking turns 9 into 1 and 17 into 1, hence 0x11.
    EXPECT_EQ(FrameBuilder::status(true, 3, 2), 0xB2);
    EXPECT_EQ(FrameBuilder::status(false, 7, 15), 0x7F);
    EXPECT_EQ(FrameBuilder::status(false, 9, 17), 0x11) << "out-of-range parts are masked";
}

TEST(FrameBuilder, ToHexIsLowerCaseTwoDigitsPerByte)
{
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xF0, 0xFF, 0x7E};
    EXPECT_EQ(FrameBuilder::toHex(bytes, 5), "000af0ff7e");
    EXPECT_EQ(FrameBuilder::toHex(bytes, 0), "");
}

TEST(FrameBuilder, RoundTripsThroughTheDecoder)
{
    const FrameParts parts = distinctParts();
    const auto bytes = FrameBuilder::build(parts);
    QV7310protocal decoder;
    const ReadingRecord r = decoder.initFromNSdata(bytes).getAllDataStructValue();
    EXPECT_EQ(r, test::Decode::frame(parts));
    EXPECT_EQ(r.iFunction, '5');
    EXPECT_EQ(r.iSubFunc, 1);
    EXPECT_EQ(r.bCalFlag, 1);   // B6
    EXPECT_EQ(r.bTestFlag, 1);  // B7
    EXPECT_EQ(r.bLockFlag, 1);  // indicator bit 6
    EXPECT_EQ(r.bHoldFlag, 1);  // indicator bit 1
    EXPECT_EQ(r.bTestRet, 1);   // test state bit 2
    EXPECT_EQ(r.bAlarmFlag, 0); // test state bit 0
    EXPECT_EQ(r.ValData1.strValD1, "4.625");  // 0x1211 = 4625, 3 decimals
    EXPECT_EQ(r.ValData2.strValD1, "8.737");  // 0x2221
    EXPECT_EQ(r.ValData3.strValD1, "12.849"); // 0x3231, sign bit set: positive
    EXPECT_EQ(r.ValData4.strValD1, "16.961"); // 0x4241
    // Divided in three steps because the doubles are compared exactly, and one division by 1000
    // can round differently.
    EXPECT_EQ(r.dNpe, 12849.0 / 10 / 10 / 10);
    EXPECT_EQ(r.dUl, 0x4241);
    EXPECT_EQ(r.dLpe, 0x7271); // indicator 0x4A: bit 3 set, bit 0 clear
    EXPECT_EQ(r.dLn, 0x8281);
    EXPECT_EQ(r.ValData1.OlData, 1); // value state 0x5B: overload 1, 2, 4; no data 1, 3
    EXPECT_EQ(r.ValData1.NoData, 1);
    EXPECT_EQ(r.ValData2.OlData, 1);
    EXPECT_EQ(r.ValData3.NoData, 1);
    EXPECT_EQ(r.ValData4.OlData, 1);
}

} // namespace
} // namespace norvalis
