#pragma once

#include "storage/CaptureFrame.h"
#include "storage/MeasureData.h"

#include <optional>

namespace norvalis {

// A measurement read together with the frame kept with it (nothing for a capture kept without
// one).
struct CapturedMeasure {
    MeasureData measure;
    std::optional<CaptureFrame> frame;
};

} // namespace norvalis
