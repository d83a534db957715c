#pragma once

#include "frame/RcdMode.h"
#include "sim/Episode.h"

#include <cstdint>

namespace norvalis {

class SimRandom;

// RCD tests: a single test in one mode, or the Auto sequence.
class RcdEpisodes {
public:
    static Episode single(SimRandom& random, RcdMode mode);
    // The test flag is held over a start reading, then for each step a reading while it runs
    // and a reading with its trip time: six steps (thirteen readings) at 30 and 100 mA, four
    // (nine readings) at 300 and 500 mA, which have no x5 tests.
    static Episode automatic(SimRandom& random);
};

} // namespace norvalis
