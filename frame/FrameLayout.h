#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace norvalis::frame {

// Byte offsets of the tester's 36-byte frame.
inline constexpr std::size_t kFrameSize = 36;
inline constexpr std::size_t kMinDecodableSize = 31; // the decoder reads bytes 2..30
inline constexpr std::size_t kMarker0 = 0;           // 0x7E
inline constexpr std::size_t kMarker1 = 1;           // 0x0D
inline constexpr std::size_t kMarker2 = 2;           // 0x1E, the one byte the decoder checks
inline constexpr std::size_t kSetting3 = 3;          // B3..B7: sub-function and settings
inline constexpr std::size_t kSetting7 = 7;
inline constexpr std::size_t kSync0 = 8;             // 0x55
inline constexpr std::size_t kSync1 = 9;             // 0xAA
inline constexpr std::size_t kFunction = 10;         // '1'..'6'
inline constexpr std::size_t kValue1 = 12;           // raw low, raw high, status; value n at 12 + 3(n-1)
inline constexpr std::size_t kIndicator = 24;
inline constexpr std::size_t kValueState = 25;
inline constexpr std::size_t kTestState = 26;
inline constexpr std::size_t kVoltageA = 27;         // low, high
inline constexpr std::size_t kVoltageB = 29;         // low, high

inline constexpr std::uint8_t kMarkerBytes[3] = {0x7E, 0x0D, 0x1E};
inline constexpr std::uint8_t kSyncBytes[2] = {0x55, 0xAA};

// The frame start as the link handler sees it in its hexadecimal receive buffer.
inline constexpr std::string_view kMarkerText = "7e0d1e";
inline constexpr std::size_t kFrameTextSize = 2 * kFrameSize;

} // namespace norvalis::frame
