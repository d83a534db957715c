#pragma once

#include "storage/CaptureFrame.h"
#include "storage/CaptureVerdict.h"
#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <optional>
#include <string>
#include <vector>

namespace norvalis {

// One saved record as the team database holds it: its global id, the record row, its
// measurements with the frame and the verdict stored with each (nothing where none was kept).
struct LocalRecord {
    std::string globalId;
    RecordData record;
    std::vector<MeasureData> measures;
    std::vector<std::optional<CaptureFrame>> frames;     // frames[i] belongs to measures[i]
    std::vector<std::optional<CaptureVerdict>> verdicts; // likewise
    // SHA-256 of all of the above but the global id: a record whose digest changed (a comment
    // edited) is pushed again.
    std::string contentHash;
};

} // namespace norvalis
