#pragma once

#include "storage/CaptureFrame.h"
#include "storage/CaptureVerdict.h"
#include "storage/MeasureData.h"

#include <optional>

namespace norvalis {

// A measurement read together with the frame and the verdict kept with it (nothing for a capture
// kept without one).
struct CapturedMeasure {
    MeasureData measure;
    std::optional<CaptureFrame> frame;
    std::optional<CaptureVerdict> verdict;
};

} // namespace norvalis
