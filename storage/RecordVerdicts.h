#pragma once

#include <cstdint>

namespace norvalis {

// How many of a record's readings passed and failed by the verdicts stored with them.
struct RecordVerdicts {
    std::int64_t recordId = 0;
    int passed = 0;
    int failed = 0;

    bool operator==(const RecordVerdicts&) const = default;
};

} // namespace norvalis
