#pragma once

#include "frame/FrameLayout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace norvalis::fuzz {

// A 36-byte frame from the fuzzer's bytes (zero-padded), made to pass the decoder's checks:
// marker, sync bytes and a function byte '1'..'6' chosen by the input's own byte 10. The other
// bytes stay the input's, so the function decoders see arbitrary settings and values.
inline std::array<std::uint8_t, frame::kFrameSize> validFrame(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, frame::kFrameSize> bytes{};
    std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
    std::copy(std::begin(frame::kMarkerBytes), std::end(frame::kMarkerBytes), bytes.begin() + frame::kMarker0);
    bytes[frame::kSync0] = frame::kSyncBytes[0];
    bytes[frame::kSync1] = frame::kSyncBytes[1];
    bytes[frame::kFunction] = static_cast<std::uint8_t>('1' + bytes[frame::kFunction] % 6);
    return bytes;
}

} // namespace norvalis::fuzz
