#pragma once

#include "frame/Text.h"

#include <cstdint>

namespace norvalis {

// One numeric display field of a frame. Members in the order the record layout fixes.
struct ValueField {
    double ValD1 = 0.0;
    Text strValD1;
    std::uint8_t pointPosD1 = 0;
    Text strUnitD1;
    std::uint8_t NoData = 0;
    std::uint8_t OlData = 0;
    std::uint8_t bLess = 0;

    bool operator==(const ValueField&) const = default;
};

// Values that are not measurements; compared for exact equality.
inline constexpr double kNoDataValue = 5000001.0;
inline constexpr double kOverloadValue = 5000002.0;

} // namespace norvalis
