#pragma once

#include <cstddef>
#include <limits>

namespace norvalis {

// One limit of the wiring rules: the interval a quantity must lie in, and where it comes from.
// Some rows bound a product or a fraction that the judge scales by a setting or a reading
// (Zs × In, RA × IΔn, the trip current over IΔn).
struct LimitRow {
    enum Id : std::size_t {
        kInsulation250,
        kInsulation500,
        kInsulation1000,
        kRcdHalf,
        kRcdX1General,
        kRcdX1Delayed,
        kRcdX2General,
        kRcdX2Delayed,
        kRcdX5General,
        kRcdX5Delayed,
        kRcdRamp,
        kEarthTouchVoltage,
        kEarthStability,
        kZsCurveB,
        kZsCurveC,
        kZsCurveD,
        kZsAmbient,
        kSupplyVoltage,
        kBreakingCapacity,
        kContinuity,
        kCount
    };

    static constexpr double kOpen = std::numeric_limits<double>::infinity();

    Id id;
    double low;          // -kOpen when there is no lower bound
    double high;         // kOpen when there is no upper bound
    const char* unit;
    int decimals;        // of the limit as shown
    const char* rule;    // the rule's short name, or its first words when the limit follows
    bool limitFollows;   // the rule reads `rule` followed by the limit
    const char* source;
};

} // namespace norvalis
