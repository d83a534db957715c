#pragma once

#include <cstdint>

namespace norvalis {

// The record whose report is open (written by the record list, read by the report) and the
// measurement whose detail is open (written by the report, read by the detail screen).
extern std::int64_t selectedRecordId;
extern std::int64_t selectedDataId;

} // namespace norvalis
