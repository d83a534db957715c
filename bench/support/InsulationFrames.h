#pragma once

#include "frame/FrameBuilder.h"

#include <array>
#include <cstdint>

namespace norvalis::bench {

// An insulation reading's frame whose first value counts up with `i` (1 to 60,000), so each
// frame in a run shows a new text.
inline std::array<std::uint8_t, 36> insulationFrame(int i)
{
    FrameParts parts;
    parts.function = '2';
    parts.settings = {2, 0, 1, 2, 0};
    parts.values[0] = {static_cast<std::uint16_t>(1 + i % 60000), FrameBuilder::status(false, 0, 1)};
    parts.values[1] = {512, FrameBuilder::status(false, 0, 0)};
    return FrameBuilder::build(parts);
}

} // namespace norvalis::bench
