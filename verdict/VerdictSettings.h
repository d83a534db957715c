#pragma once

#include "verdict/ProtectiveDeviceSetting.h"

#include <optional>

namespace norvalis {

// The installation facts a verdict needs that the tester does not send.
struct VerdictSettings {
    // Circuit-breaker curve and rating ("B32"), read when the settings are.
    ProtectiveDeviceSetting protectiveDevice;
    // Breaking capacity of the protective device in kA.
    std::optional<double> breakingCapacity;
    // Highest acceptable continuity resistance in ohms.
    std::optional<double> continuityMax;
    // Rated residual current (mA) of the RCD that protects an earth electrode.
    double rcdRatedCurrent = 30.0;
};

} // namespace norvalis
