#pragma once

#include "sim/Episode.h"

#include <cstdint>

namespace norvalis {

class SimRandom;

// RCD tests: a single test in one mode, or the Auto sequence of six tests.
class RcdEpisodes {
public:
    // Modes as the tester numbers them (B3).
    enum Mode : std::uint8_t { kAuto = 0, kHalf = 1, kX1 = 2, kX2 = 3, kX5 = 4, kRamp = 5 };

    static Episode single(SimRandom& random, Mode mode);
    // The test flag is held over thirteen readings: a start reading, then for each of the six
    // steps a reading while it runs and a reading with its trip time.
    static Episode automatic(SimRandom& random);
};

} // namespace norvalis
