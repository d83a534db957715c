#pragma once

#include "frame/FrameBuilder.h"
#include "frame/ReadingRecord.h"

#include <string_view>

namespace norvalis::test {

// Decodes as the link handler does: a new decoder object per frame text, the record copied out.
class Decode {
public:
    static ReadingRecord text(std::string_view frameText);
    static ReadingRecord frame(const FrameParts& parts);
    // A frame of the function with every other part zero.
    static FrameParts parts(char function);
};

} // namespace norvalis::test
