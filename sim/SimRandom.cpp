/*
 * Scales the outputs of one seeded engine, so an added, dropped or reordered draw shifts the
 * values that follow.
 */
#include "sim/SimRandom.h"

namespace norvalis {

SimRandom::SimRandom(std::uint32_t seed)
    : engine_(seed)
{
}

double SimRandom::unit()
{
    // Dividing a 32-bit output by 2^32 keeps the result below 1.
    return static_cast<double>(engine_()) / 4294967296.0;
}

double SimRandom::uniform(double low, double high)
{
    return low + (high - low) * unit();
}

int SimRandom::between(int low, int high)
{
    // This case uses up no engine output.
    if (high <= low)
        return low;
    const auto span = static_cast<std::uint32_t>(high - low + 1);
    return low + static_cast<int>(engine_() % span);
}

bool SimRandom::chance(double probability)
{
    return unit() < probability;
}

} // namespace norvalis
