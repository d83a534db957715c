#pragma once

#include "storage/CaptureVerdict.h"

#include <cstdint>
#include <optional>
#include <string>

namespace norvalis {

// One row of the session list: what a capture took, in the session table's column order.
struct CaptureRow {
    std::string dataName;   // "S_1", "S_2", ...
    std::string function;
    std::string parameters;
    std::string result;
    std::string dateTime;
    std::string comments;   // " " until the user writes one
    std::int64_t dataId = 0; // of the stored measurement
    // The verdict stored with it; nothing when none was kept.
    std::optional<CaptureVerdict> verdict;

    // The text of the session table column with this tag (1..6); "" for another tag.
    const std::string& column(int tag) const;

    bool operator==(const CaptureRow&) const = default;
};

} // namespace norvalis
