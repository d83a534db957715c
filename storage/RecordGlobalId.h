#pragma once

#include <cstdint>
#include <string>

namespace norvalis {

// The id a saved record is known by beyond this file (the team database): a row of the table
// recordglobalid, kept beside recordfrom. The row outlives its record, so a record deleted here
// can still be named to the server.
struct RecordGlobalId {
    std::int64_t recordId = 0;
    // A UUID in its 36-character lower-case text form.
    std::string globalId;

    bool operator==(const RecordGlobalId&) const = default;
};

} // namespace norvalis
