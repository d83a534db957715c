#pragma once

#include "frame/ReadingRecord.h"

#include <cstdint>

namespace norvalis {

// The last decode step: the texts the live screen shows, built from the record's members by
// iFunction. The frame's indicator byte is the one input that is not a member: it picks the
// bottom picture.
class DisplayStep {
public:
    static void apply(ReadingRecord& record, std::uint8_t indicator);
};

} // namespace norvalis
