// The frame decoder's entries, validation, value rule, sentinels and reading texts.
#include "frame/FrameBuilder.h"
#include "frame/QV7310protocal.h"
#include "tests/frame/Decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using test::Decode;

// The record that rejected input is expected to leave in a new decoder.
const ReadingRecord kZero{};

// Low-ohm uses the standard value rule for values 1 and 2.
FrameParts lowOhm(std::uint16_t raw, std::uint8_t status)
{
    FrameParts parts = Decode::parts('3');
    // Bits 0 to 3 of the status are the decimal count, bits 4 to 6 a unit code and bit 7 the sign,
    // so 0x83 means negative with three decimals.
    parts.values[0] = {raw, status};
    return parts;
}

ReadingRecord decodeBytes(const std::vector<std::uint8_t>& bytes)
{
    // Each call starts with a new decoder. That matters for rejected frames, which do not clear a
    // record decoded earlier: the zero record expected from them is the untouched starting state.
    QV7310protocal decoder;
    return decoder.initFromNSdata(bytes).getAllDataStructValue();
}

TEST(DecoderFrameText, HandWrittenFrameDecodesRawNumberLowByteFirst)
{
    // Bytes 12, 13 = 0x39 0x30 are the raw number 12345; status 0x02 gives two decimals.
    const std::string text = "7e0d1e" "0000000000" "55aa" "33" "00" "393002" "000000" "000000" "000000"
                             "00" "00" "00" "00000000" "0000000000";
    // Two digits for each of the 36 bytes; a slip in the hand-written text stops the test here
    // instead of showing up as a decoding error.
    ASSERT_EQ(text.size(), 72u);
    const ReadingRecord r = Decode::text(text);
    EXPECT_EQ(r.iFunction, '3');
    EXPECT_EQ(r.ValData1.ValD1, 123.45);
    EXPECT_EQ(r.ValData1.strValD1, "123.45");
    EXPECT_EQ(r.strValue1, "123.45");
    EXPECT_EQ(r.strUnit1, "Ω");
}

TEST(DecoderFrameText, EitherCaseGivesTheSameRecordAsTheBytes)
{
    // 0xABCD, 0xEF01 and 0xCA put all the hex letters A to F into the text, so changing its case
    // really changes its characters.
    FrameParts parts = lowOhm(0xABCD, 0x83);
    parts.values[1] = {0xEF01, 0x01};
    parts.indicator = 0xCA;
    const auto bytes = FrameBuilder::build(parts);
    const ReadingRecord fromBytes = decodeBytes({bytes.begin(), bytes.end()});
    std::string text = FrameBuilder::buildText(parts);
    EXPECT_EQ(Decode::text(text), fromBytes);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Decode::text(text), fromBytes);
    EXPECT_EQ(fromBytes.ValData1.ValD1, -43.98100000000001); // 43981 / 10 / 10 / 10, not -43.981
}

TEST(DecoderFrameText, MalformedTextsGiveTheZeroRecord)
{
    const std::string good = FrameBuilder::buildText(lowOhm(100, 0x01));
    // Without this check, a decoder that rejected everything would pass all the cases below.
    ASSERT_NE(Decode::text(good), kZero);
    // Each case spoils the good text in one way. "0x" after the 36 bytes still fails, so digits
    // are checked to the end of the text even where the bytes would be ignored. The nul is
    // inserted as a counted string because a plain literal would end there, and 30 bytes is one
    // short of the minimum.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"odd length", good.substr(0, 71)},
        {"odd length after a whole frame", good + "0"},
        {"letter g first", "g" + good.substr(1)},
        {"space in the middle", good.substr(0, 30) + " " + good.substr(31)},
        {"sign character last", good.substr(0, 71) + "-"},
        {"bad digit after the 36 bytes", good + "0x"},
        {"empty", ""},
        {"30 bytes", good.substr(0, 60)},
        {"nul character", good.substr(0, 40) + std::string(1, '\0') + good.substr(41)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode::text(c.text), kZero) << c.name;
}

TEST(DecoderFrameText, BytesPastTheFrameAreIgnored)
{
    const std::string good = FrameBuilder::buildText(lowOhm(100, 0x01));
    // The extra digits are valid hex and even in number, so only the surplus bytes are in
    // question.
    EXPECT_EQ(Decode::text(good + "ffff"), Decode::text(good));
}

TEST(DecoderFrameBytes, ThirtyOneBytesAreEnoughAndFewerDecodeNothing)
{
    FrameParts parts = Decode::parts('4');
    parts.values[2] = {230, 0};
    parts.indicator = 0x08;
    parts.voltageA = 0x1234;
    parts.voltageB = 0x0190;
    const auto frame = FrameBuilder::build(parts);
    const ReadingRecord whole = decodeBytes({frame.begin(), frame.end()});
    // A heap copy of exactly the given size, so a read past its end is caught by the sanitizer.
    EXPECT_EQ(decodeBytes({frame.begin(), frame.begin() + 31}), whole);
    // 0x0190 is 400, the number given as voltageB. As the 31-byte copy gave an equal record, this
    // voltage is read from within those bytes, and the comparison above was not between two zero
    // records.
    EXPECT_EQ(whole.dLn, 400.0);
    for (std::size_t size = 0; size < 31; ++size)
        EXPECT_EQ(decodeBytes({frame.begin(), frame.begin() + size}), kZero) << size << " bytes";
}

TEST(DecoderValidation, FramesThatFailGiveTheZeroRecord)
{
    // Each case overwrites one byte of a valid frame. '0' and '7' are the neighbours of the
    // accepted range '1' to '6', and 0xB1 is '1' with its top bit set, so the function byte must
    // be compared in full.
    const struct {
        const char* name;
        std::size_t byte;
        std::uint8_t value;
    } cases[] = {
        {"marker byte 2", 2, 0x1F},
        {"first sync byte", 8, 0x54},
        {"second sync byte 0xAB", 9, 0xAB},
        {"function '0'", 10, '0'},
        {"function '7'", 10, '7'},
        {"function 0x01", 10, 0x01},
        {"function 0xB1", 10, 0xB1},
    };
    // Settings, indicator and test state are all non-zero here, so a decoder that stored them
    // before it had validated the frame would leave traces in the record.
    FrameParts parts = lowOhm(12345, 0x02);
    parts.settings = {1, 1, 1, 1, 1};
    parts.indicator = 0xFF;
    parts.testState = 0x07;
    for (const auto& c : cases) {
        auto frame = FrameBuilder::build(parts);
        frame[c.byte] = c.value;
        const ReadingRecord r = decodeBytes({frame.begin(), frame.end()});
        EXPECT_EQ(r, kZero) << c.name;
        EXPECT_FALSE(r.strfunction.has_value()) << c.name;
    }
}

TEST(DecoderValidation, MarkerBytesZeroAndOneAreNotChecked)
{
    const FrameParts parts = lowOhm(12345, 0x02);
    auto frame = FrameBuilder::build(parts);
    // These two bytes can hold anything, while byte 2 must be 0x1E.
    frame[0] = 0x00;
    frame[1] = 0xFF;
    EXPECT_EQ(decodeBytes({frame.begin(), frame.end()}), Decode::frame(parts));
}

TEST(DecoderRecord, DecodeClearsBRecordAndARejectedFrameLeavesTheRestAsItWas)
{
    ReadingRecord before = Decode::frame(lowOhm(5, 0));
    before.bRecord = true;
    QV7310protocal decoder;
    decoder.setReturn7310data(before);
    auto frame = FrameBuilder::build(lowOhm(77, 0));
    // Spoils marker byte 2, so the 77 must not arrive and the earlier 5 has to stay. Only bRecord
    // changes, which means it is cleared even when the frame is refused.
    frame[2] = 0x00;
    const ReadingRecord after = decoder.initFromNSdata(frame).return7310data();
    ReadingRecord expected = before;
    expected.bRecord = false;
    EXPECT_EQ(after, expected);
}

TEST(DecoderRecord, CopiesAreIndependentOfTheDecoder)
{
    QV7310protocal decoder;
    decoder.initFromString(FrameBuilder::buildText(lowOhm(100, 0x01)));
    ReadingRecord copy = decoder.getAllDataStructValue();
    // Raw 100 with one decimal is 10.0; edits to the returned copy must not reach the decoder's
    // own record.
    copy.strValue1 = "changed";
    copy.ValData1.ValD1 = 1.0;
    EXPECT_EQ(decoder.return7310data().strValue1, "10.0");
    EXPECT_EQ(decoder.getAllDataStructValue().ValData1.ValD1, 10.0);

    // The other direction: the decoder keeps its own copy of the record it is given, so resetting
    // the unit in given afterwards leaves the decoder's unit in place.
    ReadingRecord given = copy;
    decoder.setReturn7310data(given);
    given.strUnit1.reset();
    EXPECT_EQ(decoder.return7310data().strUnit1, "Ω");
    EXPECT_EQ(decoder.return7310data().strValue1, "changed");
}

// One row for value 1 of a low-ohm frame: the raw number and status going in, then the exact
// double, its text and the decimal count expected back.
struct ValueCase {
    const char* name;
    std::uint16_t raw;
    std::uint8_t status;
    double value;
    const char* text;
    std::uint8_t decimals;
};

TEST(DecoderValueRule, SignDecimalsAndText)
{
    // The doubles are compared exactly, so the divisions must be made one at a time: 7 with status
    // 0x02 goes to 0.7 and then 0.06999999999999999, which the text rounds to "0.07". In 0x72 only
    // the low four bits count here, giving 250 / 10 / 10 = 2.5 and the text "2.50".
    const ValueCase cases[] = {
        {"worked example", 12345, 0x02, 123.45, "123.45", 2},
        {"no decimals", 65535, 0x00, 65535.0, "65535", 0},
        {"negative", 65535, 0x81, -6553.5, "-6553.5", 1},
        {"negative zero", 0, 0x80, -0.0, "-0", 0},
        {"negative zero, two decimals", 0, 0x82, -0.0, "-0.00", 2},
        {"successive divisions, not one by 100", 7, 0x02, 0.06999999999999999, "0.07", 2},
        {"successive divisions, 10^-4", 3, 0x04, 0.00030000000000000003, "0.0003", 4},
        {"fifteen decimals", 12345, 0x0F, 1.2345e-11, "0.000000000012345", 15},
        {"fifteen decimals, negative", 65535, 0x8F, -6.5535e-11, "-0.000000000065535", 15},
        {"unit bits do not change the value", 250, 0x72, 2.5, "2.50", 2},
    };
    for (const ValueCase& c : cases) {
        const ValueField v = Decode::frame(lowOhm(c.raw, c.status)).ValData1;
        EXPECT_EQ(v.ValD1, c.value) << c.name;
        // -0.0 equals 0.0 in the comparison above, so the sign of zero needs its own check.
        EXPECT_EQ(std::signbit(v.ValD1), std::signbit(c.value)) << c.name;
        EXPECT_EQ(v.strValD1, c.text) << c.name;
        EXPECT_EQ(v.pointPosD1, c.decimals) << c.name;
    }
}

TEST(DecoderValueRule, SecondValueHasItsOwnBytes)
{
    FrameParts parts = lowOhm(1, 0x00);
    parts.values[1] = {4321, 0x83};
    const ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.ValData2.ValD1, -4.321);
    EXPECT_EQ(r.strValue2, "-4.321");
    EXPECT_EQ(r.strUnit2, "mA");
    EXPECT_EQ(r.ValData1.ValD1, 1.0);
}

// One row of state bits with the number and the shown text expected for each of the first two
// values.
struct StateCase {
    const char* name;
    std::uint8_t valueState;
    double value1, value2;
    const char *shown1, *shown2;
};

TEST(DecoderSentinels, NumberPrefersNoDataTextPrefersOverload)
{
    // The low four bits of valueState mark overload and the high four no data, one bit per value:
    // 0x01 and 0x10 belong to value 1, 0x02 and 0x20 to value 2. No data replaces the number with
    // 5000001 and overload with 5000002. With both set, as in 0x11, the number is 5000001 but the
    // text is "OL".
    const StateCase cases[] = {
        {"nothing", 0x00, 12.5, 3.0, "12.5", "3"},
        {"value 1 no data", 0x10, 5000001.0, 3.0, "----", "3"},
        {"value 1 overload", 0x01, 5000002.0, 3.0, "OL", "3"},
        {"value 1 both", 0x11, 5000001.0, 3.0, "OL", "3"},
        {"value 2 no data", 0x20, 12.5, 5000001.0, "12.5", "----"},
        {"value 2 overload", 0x02, 12.5, 5000002.0, "12.5", "OL"},
        {"value 2 both", 0x22, 12.5, 5000001.0, "12.5", "OL"},
        {"values 3 and 4 are not read in low-ohm", 0xCC, 12.5, 3.0, "12.5", "3"},
    };
    for (const StateCase& c : cases) {
        FrameParts parts = lowOhm(125, 0x01);
        parts.values[1] = {3, 0x00};
        parts.valueState = c.valueState;
        const ReadingRecord r = Decode::frame(parts);
        EXPECT_EQ(r.ValData1.ValD1, c.value1) << c.name;
        EXPECT_EQ(r.ValData2.ValD1, c.value2) << c.name;
        EXPECT_EQ(r.strValue1, c.shown1) << c.name;
        EXPECT_EQ(r.strValue2, c.shown2) << c.name;
        // The formatted number stays in the field; only the shown text is masked.
        EXPECT_EQ(r.ValData1.strValD1, "12.5") << c.name;
        EXPECT_EQ(r.ValData2.strValD1, "3") << c.name;
        // Even with state bits set for them, as in 0xCC, the third and fourth fields keep their
        // defaults in this function.
        EXPECT_EQ(r.ValData3, ValueField{}) << c.name;
        EXPECT_EQ(r.ValData4, ValueField{}) << c.name;
    }
}

TEST(DecoderSentinels, FourValueFunctionsReadAllFourStates)
{
    FrameParts parts = Decode::parts('4');
    parts.values[2] = {230, 0x00};
    parts.values[3] = {50, 0x00};
    parts.valueState = 0x48; // value 3 no data, value 4 overload
    const ReadingRecord r = Decode::frame(parts);
    EXPECT_EQ(r.ValData3.ValD1, 5000001.0);
    EXPECT_EQ(r.ValData3.NoData, 1);
    EXPECT_EQ(r.ValData4.ValD1, 5000002.0);
    EXPECT_EQ(r.ValData4.OlData, 1);
    // As with the first two values, a state replaces the number but leaves the formatted text of
    // the raw value.
    EXPECT_EQ(r.ValData3.strValD1, "230");
    EXPECT_EQ(r.ValData4.strValD1, "50");
}

TEST(DecoderReadingTexts, BoundMarkSpacingAndPrecedence)
{
    struct Case {
        const char* name;
        char function;
        std::uint8_t mode;       // B3
        FrameParts::Value value1;
        std::uint8_t valueState;
        const char* shown;
    };
    // For functions '5' and '6', bit 7 of the status is a bound and not a sign: 253 with 0x81
    // shows "> 25.3", not "-25.3". The mode decides the spacing in function '6', where 0x90 gives
    // ">25.3" in mode 2 and "> 25.3" in mode 0. The less-than mark of function '4' appears with
    // bit 7 clear. Overload and no data replace the whole text, mark included, and overload wins
    // over no data.
    const Case cases[] = {
        {"voltage/phase less-than with a space", '4', 0, {50, 0x01}, 0, "< 5.0"},
        {"voltage/phase unit code 3 has no mark", '4', 0, {50, 0x31}, 0, "5.0"},
        {"loop greater-than with a space", '5', 0, {253, 0x81}, 0, "> 25.3"},
        {"RCD single test without a space", '6', 2, {253, 0x90}, 0, ">25.3"},
        {"RCD Auto with a space", '6', 0, {253, 0x90}, 0, "> 25.3"},
        {"overload hides the mark", '5', 0, {253, 0x81}, 0x01, "OL"},
        {"no data hides the mark", '4', 0, {50, 0x01}, 0x10, "----"},
        {"RCD single test overload", '6', 2, {253, 0x90}, 0x01, "OL"},
        {"RCD single test no data", '6', 2, {253, 0x90}, 0x10, "----"},
        {"RCD single test overload over no data", '6', 2, {253, 0x10}, 0x11, "OL"},
    };
    for (const Case& c : cases) {
        FrameParts parts = Decode::parts(c.function);
        parts.settings[0] = c.mode;
        parts.values[0] = c.value1;
        parts.valueState = c.valueState;
        EXPECT_EQ(Decode::frame(parts).strValue1, c.shown) << c.name;
    }
}

TEST(DecoderReadingTexts, SecondReadingBoundIsNotShown)
{
    FrameParts parts = Decode::parts('5');
    parts.values[1] = {12, 0x81};
    const ReadingRecord r = Decode::frame(parts);
    // Bit 7 of 0x81 is still recorded as a bound in the field, but the second shown text carries
    // neither a mark nor a minus sign.
    EXPECT_EQ(r.ValData2.bLess, 1);
    EXPECT_EQ(r.strValue2, "1.2");
}

// Any frame, valid or not, keeps the record's invariants.
TEST(DecoderInvariants, RandomFramesKeepFlagsBinaryAndUnusedMembersZero)
{
    // The fixed seed repeats the same frames on a given standard library, so the n printed with a
    // failure leads back to its frame.
    std::mt19937 random(7310);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 20000; ++n) {
        std::vector<std::uint8_t> frame(36);
        for (auto& b : frame)
            b = static_cast<std::uint8_t>(byte(random));
        // A random byte would match the marker once in 256 frames, and nearly all the others would
        // be rejected before anything was decoded.
        frame[2] = 0x1E;
        // Seven frames in eight get valid sync bytes and a function from '1' to '6', so they get
        // past validation; n = 7, for example, gives '2'. Every eighth keeps its random bytes and
        // is mostly rejected.
        if (n % 8 != 0) {
            frame[8] = 0x55;
            frame[9] = 0xAA;
            frame[10] = static_cast<std::uint8_t>('1' + n % 6);
        }
        const ReadingRecord r = decodeBytes(frame);
        for (const std::uint8_t flag : {r.bWarnFlag, r.bCalFlag, r.bBeepFlag, r.bHoldFlag, r.bLockFlag, r.bAlarmFlag,
                                        r.bTestFlag, r.bTestRet, r.bTest}) {
            ASSERT_LE(flag, 1) << n;
        }
        for (const ValueField* v : {&r.ValData1, &r.ValData2, &r.ValData3, &r.ValData4}) {
            ASSERT_TRUE(v->NoData <= 1 && v->OlData <= 1 && v->bLess <= 1) << n;
        }
        // Neither this flag nor the six strRCD texts below may be set by any frame, whatever its
        // function.
        ASSERT_EQ(r.bHighFlag, 0) << n;
        ASSERT_FALSE(r.bRecord) << n;
        for (const Text* t : {&r.strRCD1, &r.strRCD2, &r.strRCD3, &r.strRCD4, &r.strRCD5, &r.strRCD6}) {
            ASSERT_FALSE(t->has_value()) << n;
        }
        if (n % 8 == 0) {
            // iFunction stays 0 when a frame is rejected, so any other value requires that both
            // sync bytes came up by chance.
            ASSERT_TRUE(r.iFunction == 0 || (frame[8] == 0x55 && frame[9] == 0xAA)) << n;
        }
    }
}

} // namespace
} // namespace norvalis
