#pragma once

#include <cstdint>
#include <random>

namespace norvalis {

// Repeatable random numbers for the simulated tester. The engine's output is fixed by the
// standard; the distributions are our own, so a seed gives the same frames everywhere.
class SimRandom {
public:
    explicit SimRandom(std::uint32_t seed);

    // A number in [low, high).
    double uniform(double low, double high);
    // An integer in [low, high] (low when the range is empty).
    int between(int low, int high);
    // True with the given probability.
    bool chance(double probability);

private:
    double unit();

    std::mt19937 engine_;
};

} // namespace norvalis
