#include "sim/RcdEpisodes.h"

#include "sim/MainsSupply.h"
#include "sim/ReadingEncoder.h"
#include "sim/SimRandom.h"

#include <array>
#include <cmath>
#include <vector>

namespace norvalis {

namespace {
using E = ReadingEncoder;

constexpr unsigned kUnitTime = 0;    // "mS"
constexpr unsigned kUnitCurrent = 1; // "mA"
constexpr unsigned kUnitNone = 2;    // no reading yet

// Rated currents in mA by the index the tester sends, per mode family.
const std::vector<double>& ratedCurrents(RcdEpisodes::Mode mode)
{
    static const std::vector<double> wide = {30, 100, 300, 500, 650, 1000, 10};
    static const std::vector<double> narrow = {30, 100, 300, 500, 650, 10};
    static const std::vector<double> x5 = {30, 100, 10};
    if (mode == RcdEpisodes::kX2 || mode == RcdEpisodes::kRamp)
        return narrow;
    return mode == RcdEpisodes::kX5 ? x5 : wide;
}

struct RcdSetup {
    RcdEpisodes::Mode mode = RcdEpisodes::kX1;
    std::uint8_t rated = 0;  // index into ratedCurrents(mode)
    std::uint8_t type = 0;   // "AC G", "AC S", "DC G", "DC S"
    std::uint8_t phase = 0;  // 0 for 0 degrees, 1 for 180 degrees
    double ul = 50.0;
    double earthOhms = 30.0; // sets the fault voltage UF
    bool faulty = false;     // does not trip when it should

    bool selective() const { return type == 1 || type == 3; }
    double ratedMilliamps() const { return ratedCurrents(mode)[rated]; }
};

struct Trip {
    double value = 0;        // ms, or mA in RAMP
    bool bound = false;      // did not trip within the test window: shown as "> value"
    bool overload = false;
    bool alarm = false;
};

double tripWindow(const RcdSetup& setup)
{
    return setup.selective() ? 500.0 : 300.0;
}

Trip drawTrip(const RcdSetup& setup, RcdEpisodes::Mode mode, SimRandom& random)
{
    const bool s = setup.selective();
    switch (mode) {
    case RcdEpisodes::kHalf:
        return {tripWindow(setup), true, false, false};
    case RcdEpisodes::kRamp:
        return {setup.ratedMilliamps() * random.uniform(0.55, 0.95), false, false, false};
    default:
        break;
    }
    if (setup.faulty)
        return {tripWindow(setup), mode == RcdEpisodes::kX1, mode != RcdEpisodes::kX1, true};
    if (mode == RcdEpisodes::kX1)
        return {s ? random.uniform(130, 250) : random.uniform(15, 45), false, false, false};
    if (mode == RcdEpisodes::kX2)
        return {s ? random.uniform(60, 140) : random.uniform(10, 28), false, false, false};
    return {s ? random.uniform(40, 110) : random.uniform(8, 22), false, false, false};
}

FrameSpec rcdBase(const RcdSetup& setup, std::uint8_t phase, const MainsSupply& supply)
{
    FrameSpec spec;
    spec.function = '6';
    spec.settings[E::kB3] = setup.mode;
    spec.settings[E::kB4] = setup.rated;
    spec.settings[E::kB5] = setup.type;
    spec.settings[E::kB6] = phase;
    supply.writeTriplet(spec, false, false);
    spec.values[3] = E::standard(setup.ul, 3, 0);
    return spec;
}

FrameSpec waiting(const RcdSetup& setup, std::uint8_t phase, unsigned step, const MainsSupply& supply)
{
    FrameSpec spec = rcdBase(setup, phase, supply);
    spec.values[0] = E::rcdMain(0, kUnitNone, false, step, false);
    spec.values[1] = E::standard(0, 2, 0);  // UF not measured yet
    return spec;
}

FrameSpec tripped(const RcdSetup& setup, std::uint8_t phase, unsigned step, const Trip& trip,
                  const MainsSupply& supply, SimRandom& random)
{
    FrameSpec spec = rcdBase(setup, phase, supply);
    const unsigned unit = setup.mode == RcdEpisodes::kRamp ? kUnitCurrent : kUnitTime;
    spec.values[0] = E::rcdMain(trip.value, unit, trip.value < 100.0, step, trip.bound);
    const double uf = setup.ratedMilliamps() / 1000.0 * setup.earthOhms * random.uniform(0.97, 1.03);
    spec.values[1] = E::standard(uf, 3, 1);
    if (trip.overload)
        E::setOverload(spec, 1);
    spec.testState = trip.alarm ? E::kTstAlarm : E::kTstResult;
    return spec;
}

RcdSetup drawSetup(SimRandom& random, RcdEpisodes::Mode mode)
{
    RcdSetup setup;
    setup.mode = mode;
    const auto last = static_cast<int>(ratedCurrents(mode).size()) - 1;
    const std::array<int, 5> ratedChoices = {0, 0, 0, 1, last};
    setup.rated = static_cast<std::uint8_t>(ratedChoices[static_cast<std::size_t>(random.between(0, 4))]);
    setup.type = static_cast<std::uint8_t>(random.chance(0.7) ? 0 : random.between(1, 3));
    setup.phase = random.chance(0.5) ? 1 : 0;
    setup.ul = random.chance(0.5) ? 50.0 : 25.0;
    setup.earthOhms = random.uniform(8.0, 60.0);
    setup.faulty = random.chance(0.08);
    return setup;
}

void appendRunning(Episode& episode, const FrameSpec& spec)
{
    FrameSpec running = spec;
    running.settings[E::kB7] = 1;
    running.testState |= E::kTstRunning;
    episode.push_back(running);
}

// The Auto steps: multiplier x1/2, x1, x5, each at 0 and 180 degrees.
struct AutoStep {
    RcdEpisodes::Mode multiplier;
    std::uint8_t phase;
    unsigned step;
};
constexpr std::array<AutoStep, 6> kAutoSteps = {{{RcdEpisodes::kHalf, 0, 0}, {RcdEpisodes::kHalf, 1, 1},
                                                 {RcdEpisodes::kX1, 0, 2}, {RcdEpisodes::kX1, 1, 3},
                                                 {RcdEpisodes::kX5, 0, 6}, {RcdEpisodes::kX5, 1, 7}}};

} // namespace

Episode RcdEpisodes::single(SimRandom& random, Mode mode)
{
    const RcdSetup setup = drawSetup(random, mode);
    MainsSupply supply = MainsSupply::draw(random);
    Episode episode;
    for (int i = 0; i < 3; ++i)
        episode.push_back(waiting(setup, setup.phase, 0, supply = supply.jittered(random)));
    for (int i = 0; i < 2; ++i)
        appendRunning(episode, waiting(setup, setup.phase, 0, supply = supply.jittered(random)));
    const Trip trip = drawTrip(setup, mode, random);
    for (int i = 0; i < 6; ++i)
        episode.push_back(tripped(setup, setup.phase, 0, trip, supply = supply.jittered(random), random));
    return episode;
}

Episode RcdEpisodes::automatic(SimRandom& random)
{
    RcdSetup setup = drawSetup(random, kAuto);
    setup.rated = static_cast<std::uint8_t>(random.between(0, 1));  // 30 or 100 mA: all six steps
    setup.faulty = false;
    MainsSupply supply = MainsSupply::draw(random);
    Episode episode;
    for (int i = 0; i < 4; ++i)
        episode.push_back(waiting(setup, 0, 0, supply = supply.jittered(random)));
    appendRunning(episode, waiting(setup, 0, 0, supply = supply.jittered(random)));
    FrameSpec last;
    for (const AutoStep& step : kAutoSteps) {
        appendRunning(episode, waiting(setup, step.phase, step.step, supply = supply.jittered(random)));
        const Trip trip = drawTrip(setup, step.multiplier, random);
        last = tripped(setup, step.phase, step.step, trip, supply = supply.jittered(random), random);
        appendRunning(episode, last);
    }
    for (int i = 0; i < 6; ++i)
        episode.push_back(last);
    return episode;
}

} // namespace norvalis
