/*
 * Turns one frame, given as hexadecimal text or as bytes, into a ReadingRecord. Text is first
 * converted into a fixed buffer, so both forms meet in decodeInto(), which checks length and
 * marker before it decodes anything. The function byte then selects a FunctionRow, and that row
 * decides which flags, values, voltages and extra steps apply. Sentinel numbers go in only after
 * the raw ones have been used, and the display step runs last. Decoding writes over the record, so
 * whatever a row leaves alone keeps its earlier content.
 */
#include "frame/QV7310protocal.h"

#include "frame/DisplayStep.h"
#include "frame/FrameBytes.h"
#include "frame/FrameLayout.h"
#include "frame/FunctionTable.h"
#include "frame/HexText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace norvalis {

namespace {
// Indexed by value number from 0, in step with row.values and the value groups of the frame, so a
// row's valueCount must not exceed 4.
constexpr ValueField ReadingRecord::*kValues[] = {&ReadingRecord::ValData1, &ReadingRecord::ValData2,
                                                  &ReadingRecord::ValData3, &ReadingRecord::ValData4};

// The bytes of a text of even length, two digits each, first digit high, either case. Only the
// first bytes.size() bytes are kept; the rest of the text is still checked. The count of bytes
// kept, or nothing when a character is not a digit.
std::optional<std::size_t> bytesOfText(std::string_view text, std::span<std::uint8_t> bytes)
{
    const std::size_t count = text.size() / 2;
    const std::size_t kept = std::min(count, bytes.size());
    const auto digit = [&](std::size_t at) -> unsigned { return HexText::digitValue(text[at]); };
    // Collects the bits of every digit, so that one test after the loops suffices: a real digit is
    // at most 0x0F, while kNotDigit sets the high nibble for good. "a5" gives 10 and 5, stores
    // 0xA5 and leaves bad at 0x0F.
    unsigned bad = 0;
    for (std::size_t i = 0; i < kept; ++i) {
        const unsigned high = digit(2 * i);
        const unsigned low = digit(2 * i + 1);
        bad |= high | low;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    for (std::size_t at = 2 * kept; at < text.size(); ++at)
        bad |= digit(at);
    if (bad & 0xF0)
        return std::nullopt;
    return kept;
}

// Indexes without a length check, so decodeInto() has to test the size first.
bool syncBytesValid(std::span<const std::uint8_t> frame)
{
    return frame[frame::kSync0] == frame::kSyncBytes[0] && frame[frame::kSync1] == frame::kSyncBytes[1];
}

void decodeFlags(const FunctionRow& row, std::span<const std::uint8_t> frame, ReadingRecord& record)
{
    const std::uint8_t indicator = frame[frame::kIndicator];
    const std::uint8_t testState = frame[frame::kTestState];
    record.bWarnFlag = FrameBytes::bit(indicator, 7);
    record.bHoldFlag = FrameBytes::bit(indicator, 1);
    record.bAlarmFlag = FrameBytes::bit(testState, 0);
    record.bTestRet = FrameBytes::bit(testState, 2);
    record.bCalFlag = row.cal.read(frame);
    record.bBeepFlag = row.beep.read(frame);
    record.bLockFlag = row.lock.read(frame);
    record.bTestFlag = row.testFlag.read(frame);
    record.bTest = row.test.read(frame);
    // A setting the row does not use is not written, here and in the three tests below.
    if (row.subFunc)
        record.iSubFunc = frame[frame::kSetting3];
    if (row.subFuncF2)
        record.iSubFuncF2 = frame[frame::kSetting3 + 1];
    if (row.subFuncF3)
        record.iSubFuncF3 = frame[frame::kSetting3 + 2];
    if (row.subFuncF4)
        record.iSubFuncF4 = frame[frame::kSetting3 + 3];
}

void decodeValues(const FunctionRow& row, std::span<const std::uint8_t> frame, ReadingRecord& record)
{
    // One bit per value in each nibble, no data high and overload low: for n = 2 they are bits 6
    // and 2, and the value's three bytes start at kValue1 + 6.
    const std::uint8_t valueState = frame[frame::kValueState];
    for (unsigned n = 0; n < row.valueCount; ++n) {
        ValueField& field = record.*kValues[n];
        field.NoData = FrameBytes::bit(valueState, 4 + n);
        field.OlData = FrameBytes::bit(valueState, n);
        const std::size_t at = frame::kValue1 + 3 * n;
        row.values[n].apply(FrameBytes::word(frame, at), frame[at + 2], field);
    }
}

// Indicator bit 3: the frame carries voltages; bit 0: value 3 is L-PE rather than N-PE.
void decodeVoltages(std::span<const std::uint8_t> frame, ReadingRecord& record)
{
    const std::uint8_t indicator = frame[frame::kIndicator];
    if (!FrameBytes::bit(indicator, 3)) {
        record.dLpe = record.dNpe = record.dLn = kNoDataValue;
        return;
    }
    const double wordA = FrameBytes::word(frame, frame::kVoltageA);
    // Has to be read after decodeValues() and before applySentinel(), which may replace this
    // number with a sentinel.
    const double third = record.ValData3.ValD1;
    const bool thirdIsLpe = FrameBytes::bit(indicator, 0);
    record.dLpe = thirdIsLpe ? third : wordA;
    record.dNpe = thirdIsLpe ? wordA : third;
    record.dLn = FrameBytes::word(frame, frame::kVoltageB);
}

// No data wins over overload in the number.
void applySentinel(ValueField& field, bool withTexts)
{
    if (field.NoData) {
        field.ValD1 = kNoDataValue;
        if (withTexts)
            field.strValD1 = "---";
    } else if (field.OlData) {
        field.ValD1 = kOverloadValue;
        if (withTexts)
            field.strValD1 = "OL";
    }
}

// The order matters: afterValues still sees the numbers as decoded, while afterSentinels sees
// kNoDataValue or kOverloadValue in their place.
void decodeFunction(const FunctionRow& row, std::span<const std::uint8_t> frame, ReadingRecord& record)
{
    record.iFunction = codeByte(row.function);
    decodeFlags(row, frame, record);
    decodeValues(row, frame, record);
    if (row.voltages)
        decodeVoltages(frame, record);
    if (row.afterValues)
        row.afterValues(record, frame);
    for (const auto member : kValues)
        applySentinel(record.*member, row.sentinelTexts);
    if (row.afterSentinels)
        row.afterSentinels(record, frame);
}

// Fills the members the frame's function uses, then the display texts, over what the record holds.
void decodeInto(std::span<const std::uint8_t> bytes, ReadingRecord& record)
{
    // The size test comes first because it keeps the marker index within the span.
    if (bytes.size() < frame::kMinDecodableSize || bytes[frame::kMarker2] != frame::kMarkerBytes[2])
        return;
    // Wrong sync bytes or an unknown function byte skip only decodeFunction(); the display step
    // below still runs on what the record holds.
    if (syncBytesValid(bytes))
        if (const FunctionRow* row = FunctionTable::find(bytes[frame::kFunction]))
            decodeFunction(*row, bytes, record);
    DisplayStep::apply(record, bytes[frame::kIndicator]);
}

// Decodes a frame text over the record; a text that is not whole hexadecimal decodes nothing.
void decodeTextInto(std::string_view text, ReadingRecord& record)
{
    // bytesOfText() halves the length, so without this test "abc" would pass as the single byte
    // 0xAB.
    if (text.size() % 2 != 0)
        return;
    std::array<std::uint8_t, frame::kFrameSize> bytes{};
    if (const std::optional<std::size_t> count = bytesOfText(text, bytes))
        decodeInto(std::span<const std::uint8_t>(bytes.data(), *count), record);
}
} // namespace

QV7310protocal& QV7310protocal::initFromString(std::string_view text)
{
    initStructAndValue();
    decodeTextInto(text, record_);
    return *this;
}

QV7310protocal& QV7310protocal::initFromNSdata(std::span<const std::uint8_t> bytes)
{
    initStructAndValue();
    decodeInto(bytes, record_);
    return *this;
}

ReadingRecord QV7310protocal::recordOfText(std::string_view text)
{
    ReadingRecord record;
    decodeTextInto(text, record);
    return record;
}

void QV7310protocal::initStructAndValue()
{
    // Nothing else is reset, so a decoder used twice carries over members that the second frame
    // does not write.
    record_.bRecord = false;
}

ReadingRecord QV7310protocal::getAllDataStructValue() const&
{
    return record_;
}

ReadingRecord QV7310protocal::getAllDataStructValue() &&
{
    // Long texts leave record_ absent after this, while short ones are merely copied, so its
    // content should not be relied on afterwards.
    return std::move(record_);
}

ReadingRecord QV7310protocal::return7310data() const
{
    return record_;
}

void QV7310protocal::setReturn7310data(const ReadingRecord& record)
{
    record_ = record;
}

} // namespace norvalis
