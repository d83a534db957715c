#pragma once

#include "sim/Episode.h"

namespace norvalis {

class SimRandom;

// One use of each non-RCD function of the tester: leads connected, a test run, the result held.
class MeasurementEpisodes {
public:
    static Episode earth(SimRandom& random);
    // A test at 500 V whose reading climbs while the test runs.
    static Episode insulation(SimRandom& random);
    // Open leads, a reading without zeroing, the leads zeroed, the reading again with zeroing.
    static Episode lowOhm(SimRandom& random);
    // L-PE, N-PE and L-N readings with the supply triplet, then a phase-sequence reading.
    static Episode voltage(SimRandom& random);
    // Loop impedance with the prospective fault current and UL.
    static Episode loop(SimRandom& random);
};

} // namespace norvalis
