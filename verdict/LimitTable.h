#pragma once

#include "verdict/LimitRow.h"

namespace norvalis {

// The limits a reading is judged against, one row each.
class LimitTable {
public:
    static const LimitRow& row(LimitRow::Id id);
};

} // namespace norvalis
