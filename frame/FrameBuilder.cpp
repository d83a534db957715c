/*
 * Assembles a raw frame from its parts and writes bytes as hexadecimal text. build() places the
 * fixed marker and sync bytes and then the parts at the FrameLayout offsets, and buildText()
 * passes the result through toHex(). The parts are not checked, so frames with an unknown function
 * byte can be built too.
 */
#include "frame/FrameBuilder.h"

#include "frame/FrameLayout.h"
#include "frame/HexText.h"

namespace norvalis {

std::array<std::uint8_t, frame::kFrameSize> FrameBuilder::build(const FrameParts& parts)
{
    // Zeroing matters: byte 11 and bytes 31 to 35 are not written below and stay 0.
    std::array<std::uint8_t, frame::kFrameSize> bytes{};
    bytes[frame::kMarker0] = frame::kMarkerBytes[0];
    bytes[frame::kMarker1] = frame::kMarkerBytes[1];
    bytes[frame::kMarker2] = frame::kMarkerBytes[2];
    for (std::size_t i = 0; i < parts.settings.size(); ++i)
        bytes[frame::kSetting3 + i] = parts.settings[i];
    bytes[frame::kSync0] = frame::kSyncBytes[0];
    bytes[frame::kSync1] = frame::kSyncBytes[1];
    bytes[frame::kFunction] = parts.function;
    for (std::size_t n = 0; n < parts.values.size(); ++n) {
        // The four values start at bytes 12, 15, 18 and 21. A raw number of 0x1234 is stored as 34
        // 12, followed by its status.
        const std::size_t at = frame::kValue1 + 3 * n;
        bytes[at] = static_cast<std::uint8_t>(parts.values[n].raw & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(parts.values[n].raw >> 8);
        bytes[at + 2] = parts.values[n].status;
    }
    bytes[frame::kIndicator] = parts.indicator;
    bytes[frame::kValueState] = parts.valueState;
    bytes[frame::kTestState] = parts.testState;
    bytes[frame::kVoltageA] = static_cast<std::uint8_t>(parts.voltageA & 0xFF);
    bytes[frame::kVoltageA + 1] = static_cast<std::uint8_t>(parts.voltageA >> 8);
    bytes[frame::kVoltageB] = static_cast<std::uint8_t>(parts.voltageB & 0xFF);
    bytes[frame::kVoltageB + 1] = static_cast<std::uint8_t>(parts.voltageB >> 8);
    return bytes;
}

std::string FrameBuilder::buildText(const FrameParts& parts)
{
    const auto bytes = build(parts);
    return toHex(bytes.data(), bytes.size());
}

std::uint8_t FrameBuilder::status(bool negative, unsigned unitCode, unsigned decimals)
{
    // Negative, unit code 2 and one decimal give 0x80 | 0x20 | 0x01 = 0xA1. Larger codes are cut
    // to their field, so unit code 8 becomes 0.
    return static_cast<std::uint8_t>((negative ? 0x80 : 0) | ((unitCode & 0x7) << 4) | (decimals & 0xF));
}

std::string FrameBuilder::toHex(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    HexText::append(text, bytes, count);
    return text;
}

} // namespace norvalis
