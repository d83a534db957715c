#pragma once

#include "frame/FunctionRow.h"

#include <cstdint>

namespace norvalis {

// The rows of the six test functions.
class FunctionTable {
public:
    // The row of a function byte '1'..'6'; nullptr for any other byte.
    static const FunctionRow* find(std::uint8_t functionByte);
};

} // namespace norvalis
