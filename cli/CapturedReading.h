#pragma once

#include "frame/ReadingRecord.h"
#include "storage/CaptureFrame.h"

#include <optional>

namespace norvalis {
class ServiceDao;
}

namespace norvalis::cli {

// A stored measurement's reading, decoded again from the frame kept with it.
struct CapturedReading {
    CaptureFrame frame;
    ReadingRecord record;

    // Nothing for a capture without a frame (or a database from before frames were kept).
    static std::optional<CapturedReading> of(ServiceDao& dao, int dataId);
};

} // namespace norvalis::cli
