#pragma once

#include "frame/FrameBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvalis::test {

// The shipped sample capture resources/captures/tour.bin (raw bytes) and tour.hex (one frame
// text per line): a few frames of every function, built with the frame builder.
class TourCapture {
public:
    static std::vector<FrameParts> frames();
    static std::vector<std::uint8_t> bytes();
    static std::string hexText();
};

} // namespace norvalis::test
