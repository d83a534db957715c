/*
 * Builds the frame sequence of one simulated RCD test, either in a single mode or through the Auto
 * steps. A drawn setup fixes what is tested, and a drawn trip fixes the outcome. Both are turned
 * into frames that share one base layout: waiting frames first, then running ones, then the
 * result. The mains supply is jittered anew from its previous state for each frame built. All
 * draws come from one random source, so adding, removing or reordering a draw changes everything
 * after it for the same seed.
 */
#include "sim/RcdEpisodes.h"

#include "frame/RcdMode.h"
#include "sim/MainsSupply.h"
#include "sim/ReadingEncoder.h"
#include "sim/SimRandom.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace norvalis {

namespace {
using E = ReadingEncoder;

constexpr unsigned kUnitTime = 0;    // "mS"
constexpr unsigned kUnitCurrent = 1; // "mA"
constexpr unsigned kUnitNone = 2;    // no reading yet

// Rated currents in mA by the index the tester sends, per mode family.
const std::vector<double>& ratedCurrents(RcdMode mode)
{
    // The position is the index sent, so 10 mA stays last although it is the smallest. The lists
    // are static because callers get a reference.
    static const std::vector<double> wide = {30, 100, 300, 500, 650, 1000, 10};
    static const std::vector<double> narrow = {30, 100, 300, 500, 650, 10};
    static const std::vector<double> x5 = {30, 100, 10};
    if (mode == RcdMode::X2 || mode == RcdMode::Ramp)
        return narrow;
    return mode == RcdMode::X5 ? x5 : wide;
}

struct RcdSetup {
    RcdMode mode = RcdMode::X1;
    // Not range-checked on lookup, so it must fit the list of `mode`: index 5 is 10 mA for X2 but
    // 1000 mA for X1.
    std::uint8_t rated = 0;  // index into ratedCurrents(mode)
    std::uint8_t type = 0;   // "AC G", "AC S", "DC G", "DC S"
    std::uint8_t phase = 0;  // 0 for 0 degrees, 1 for 180 degrees
    double ul = 50.0;
    double earthOhms = 30.0; // sets the fault voltage UF
    bool faulty = false;     // does not trip when it should

    bool selective() const { return type == 1 || type == 3; }
    double ratedMilliamps() const { return ratedCurrents(mode)[rated]; }
};

// Filled by position in drawTrip, so reordering these fields would silently change what its
// results mean.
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

// The mode is passed apart from the setup because an Auto step trips by its multiplier while
// setup.mode stays Auto.
Trip drawTrip(const RcdSetup& setup, RcdMode mode, SimRandom& random)
{
    const bool s = setup.selective();
    switch (mode) {
    // At half the rated current not tripping is the expected outcome, so the full window is
    // reported as a bound without an alarm, whatever `faulty` says.
    case RcdMode::Half:
        return {tripWindow(setup), true, false, false};
    case RcdMode::Ramp:
        return {setup.ratedMilliamps() * random.uniform(0.55, 0.95), false, false, false};
    default:
        break;
    }
    // A faulty general type gives "> 300" with an alarm in X1; in X2 or X5 it gives 300 with the
    // overload mark and the alarm.
    if (setup.faulty)
        return {tripWindow(setup), mode == RcdMode::X1, mode != RcdMode::X1, true};
    if (mode == RcdMode::X1)
        return {s ? random.uniform(130, 250) : random.uniform(15, 45), false, false, false};
    if (mode == RcdMode::X2)
        return {s ? random.uniform(60, 140) : random.uniform(10, 28), false, false, false};
    return {s ? random.uniform(40, 110) : random.uniform(8, 22), false, false, false};
}

FrameParts rcdBase(const RcdSetup& setup, std::uint8_t phase, const MainsSupply& supply)
{
    FrameParts parts;
    parts.function = codeByte(FunctionCode::Rcd);
    // In the Auto sequence this remains Auto for each step; the step number in the main reading
    // tells the steps apart.
    parts.settings[E::kB3] = static_cast<std::uint8_t>(setup.mode);
    parts.settings[E::kB4] = setup.rated;
    parts.settings[E::kB5] = setup.type;
    parts.settings[E::kB6] = phase;
    supply.writeTriplet(parts, false, false);
    parts.values[3] = E::standard(setup.ul, 3, 0);
    return parts;
}

FrameParts waiting(const RcdSetup& setup, std::uint8_t phase, unsigned step, const MainsSupply& supply)
{
    FrameParts parts = rcdBase(setup, phase, supply);
    parts.values[0] = E::rcdMain(0, kUnitNone, false, step, false);
    parts.values[1] = E::standard(0, 2, 0);  // UF not measured yet
    return parts;
}

FrameParts tripped(const RcdSetup& setup, std::uint8_t phase, unsigned step, const Trip& trip,
                  const MainsSupply& supply, SimRandom& random)
{
    FrameParts parts = rcdBase(setup, phase, supply);
    const unsigned unit = setup.mode == RcdMode::Ramp ? kUnitCurrent : kUnitTime;
    // Below 100 the reading carries one decimal, such as 24.3; from 100 up it carries none.
    parts.values[0] = E::rcdMain(trip.value, unit, trip.value < 100.0, step, trip.bound);
    // Rated current times earth resistance: 100 mA through 50 ohms gives 5 V, varied by up to 3 %
    // on each call while the trip value stays put.
    const double uf = setup.ratedMilliamps() / 1000.0 * setup.earthOhms * random.uniform(0.97, 1.03);
    parts.values[1] = E::standard(uf, 3, 1);
    if (trip.overload)
        E::setOverload(parts, 1);
    parts.testState = trip.alarm ? E::kTstAlarm : E::kTstResult;
    return parts;
}

RcdSetup drawSetup(SimRandom& random, RcdMode mode)
{
    RcdSetup setup;
    setup.mode = mode;
    const auto last = static_cast<int>(ratedCurrents(mode).size()) - 1;
    // Index 0 (30 mA) comes up three times in five, index 1 and the last entry (10 mA) once each.
    const std::array<int, 5> ratedChoices = {0, 0, 0, 1, last};
    setup.rated = static_cast<std::uint8_t>(ratedChoices[static_cast<std::size_t>(random.between(0, 4))]);
    setup.type = static_cast<std::uint8_t>(random.chance(0.7) ? 0 : random.between(1, 3));
    setup.phase = random.chance(0.5) ? 1 : 0;
    setup.ul = random.chance(0.5) ? 50.0 : 25.0;
    setup.earthOhms = random.uniform(8.0, 60.0);
    setup.faulty = random.chance(0.08);
    return setup;
}

void appendRunning(Episode& episode, const FrameParts& parts)
{
    // Works on a copy, so the caller's frame stays unmarked and can be sent again as the finished
    // result.
    FrameParts running = parts;
    running.settings[E::kB7] = 1;
    running.testState |= E::kTstRunning;
    episode.push_back(running);
}

// The Auto steps: multiplier x1/2, x1, x5, each at 0 and 180 degrees.
struct AutoStep {
    RcdMode multiplier;
    std::uint8_t phase;
    unsigned step;
};
// The x5 steps must stay at the end, since shorter sequences take only the first four entries.
// Step numbers jump from 3 to 6, so they can't be derived from the position.
constexpr std::array<AutoStep, 6> kAutoSteps = {{{RcdMode::Half, 0, 0}, {RcdMode::Half, 1, 1},
                                                 {RcdMode::X1, 0, 2}, {RcdMode::X1, 1, 3},
                                                 {RcdMode::X5, 0, 6}, {RcdMode::X5, 1, 7}}};

// Rated current indexes from this one on (300 mA and up) have no x5 tests.
constexpr std::uint8_t kFirstWithoutX5 = 2;

} // namespace

Episode RcdEpisodes::single(SimRandom& random, RcdMode mode)
{
    const RcdSetup setup = drawSetup(random, mode);
    MainsSupply supply = MainsSupply::draw(random);
    Episode episode;
    for (int i = 0; i < 3; ++i)
        episode.push_back(waiting(setup, setup.phase, 0, supply = supply.jittered(random)));
    for (int i = 0; i < 2; ++i)
        appendRunning(episode, waiting(setup, setup.phase, 0, supply = supply.jittered(random)));
    // Drawn once, so the six result frames hold the same trip reading while supply and fault
    // voltage still vary.
    const Trip trip = drawTrip(setup, mode, random);
    for (int i = 0; i < 6; ++i)
        episode.push_back(tripped(setup, setup.phase, 0, trip, supply = supply.jittered(random), random));
    return episode;
}

Episode RcdEpisodes::automatic(SimRandom& random)
{
    // Its rated index, phase and faulty flag are not used here: the first and last are overwritten
    // below, and each step brings its own phase.
    RcdSetup setup = drawSetup(random, RcdMode::Auto);
    // 30 or 100 mA run all six steps; 300 and 500 mA have no x5 tests and stop after four.
    setup.rated = static_cast<std::uint8_t>(random.between(0, 3));
    setup.faulty = false;
    const std::size_t steps = setup.rated < kFirstWithoutX5 ? kAutoSteps.size() : 4;
    MainsSupply supply = MainsSupply::draw(random);
    Episode episode;
    for (int i = 0; i < 4; ++i)
        episode.push_back(waiting(setup, 0, 0, supply = supply.jittered(random)));
    appendRunning(episode, waiting(setup, 0, 0, supply = supply.jittered(random)));
    FrameParts last;
    for (const AutoStep& step : std::span(kAutoSteps).first(steps)) {
        appendRunning(episode, waiting(setup, step.phase, step.step, supply = supply.jittered(random)));
        const Trip trip = drawTrip(setup, step.multiplier, random);
        last = tripped(setup, step.phase, step.step, trip, supply = supply.jittered(random), random);
        appendRunning(episode, last);
    }
    // Repeats the last step's result unchanged but without the running mark, which ends the test.
    // With the four waiting frames this makes 23 frames for six steps and 19 for four.
    for (int i = 0; i < 6; ++i)
        episode.push_back(last);
    return episode;
}

} // namespace norvalis
