/*
 * Makes up tester sessions, one Episode per function, with the frames in the order the tester
 * would show them. earth(), insulation(), lowOhm() and loop() draw the true values once, put the
 * function code and settings into a base frame and copy that for each stage, while helpers fill in
 * the readings. voltage() and loop() also carry a MainsSupply that drifts from frame to frame.
 * setNoData() and setOverload() count values from 1, the values array from 0.
 */
#include "sim/MeasurementEpisodes.h"

#include "frame/FunctionCode.h"
#include "sim/MainsSupply.h"
#include "sim/ReadingEncoder.h"
#include "sim/SimRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace norvalis {

namespace {
using E = ReadingEncoder;

constexpr double kEarthLimit = 100.0;            // ohms; above it the tester warns
constexpr double kEarthRange = 2000.0;           // ohms; beyond it the reading is overload
constexpr double kInsulationRange = 10000.0;     // megaohms (10 GOhm)
constexpr double kInsulationFullLoad = 0.5;      // megaohms the 500 V source can still drive
constexpr double kLoopMaxImpedance = 1.44;       // ohms; above it the tester warns
// Indexed by settings[kB6] in insulation(): 2 selects 0.5 megaohms, 6 selects 10.
constexpr std::array<double, 11> kInsulationReferences = {0.125, 0.25, 0.5, 1.0, 2.0, 5.0,
                                                          10.0, 20.0, 50.0, 100.0, 200.0};
// Indexed by settings[kB3] in lowOhm(), where the entry becomes the limit above which a reading
// alarms: index 1 gives 1 ohm.
constexpr std::array<double, 8> kLowOhmRanges = {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0};

FrameParts blank(FunctionCode function)
{
    FrameParts parts;
    parts.function = codeByte(function);
    return parts;
}

// Repeats one frame unchanged; stages whose readings vary push a newly built frame each time
// instead.
void append(Episode& episode, const FrameParts& parts, int count)
{
    episode.insert(episode.end(), static_cast<std::size_t>(count), parts);
}

FrameParts::Value ohms(double value)
{
    return E::standard(value, 0, E::decimalsFor(value, 2));
}

// --- earth ---

FrameParts earthResult(const FrameParts& base, double resistance, double current, SimRandom& random)
{
    FrameParts parts = base;
    parts.testState = E::kTstResult;
    const double reading = resistance * random.uniform(0.997, 1.003);
    // The stored value is capped at 1999, while overload and warning go by the uncapped reading:
    // 4000 ohms stores 1999, sets overload and warns.
    parts.values[0] = ohms(std::fmin(reading, kEarthRange - 1));
    parts.values[1] = E::standard(current, 0, 1);
    if (reading >= kEarthRange)
        E::setOverload(parts, 1);
    // Tested after the noise, frame by frame, so a resistance of 100 ohms can warn in one frame
    // and not in the next.
    if (reading > kEarthLimit)
        parts.testState |= E::kTstAlarm;
    return parts;
}

// --- insulation ---

// A megaohm reading, in gigaohms from 1000 MOhm on; overload beyond the range.
void setInsulationReading(FrameParts& parts, double megaohms)
{
    // 12000 is stored as 9.99 with overload, 2500 as 2.5 with unit code 1, and 250 as 250 with
    // unit code 0.
    if (megaohms >= kInsulationRange) {
        parts.values[0] = E::standard(9.99, 1, 2);
        E::setOverload(parts, 1);
    } else if (megaohms >= 1000.0) {
        parts.values[0] = E::standard(megaohms / 1000.0, 1, E::decimalsFor(megaohms / 1000.0, 3));
    } else {
        parts.values[0] = E::standard(megaohms, 0, E::decimalsFor(megaohms, 3));
    }
}

double drawInsulation(SimRandom& random, double reference)
{
    // One draw picks the case: 12 % faults, 10 % beyond the range, 23 % in gigaohms and the
    // remaining 55 % from 20 to 999 megaohms. With a reference of 0.5 a fault lies between 0.02
    // and 0.45.
    const double kind = random.uniform(0.0, 1.0);
    if (kind < 0.12)
        return random.uniform(0.02, reference * 0.9); // a fault: below the reference
    if (kind < 0.22)
        return random.uniform(12000.0, 40000.0);      // beyond the range
    if (kind < 0.45)
        return random.uniform(1000.0, 9990.0);
    return random.uniform(20.0, 999.0);
}

FrameParts insulationFrame(const FrameParts& base, double megaohms, double volts)
{
    FrameParts parts = base;
    setInsulationReading(parts, megaohms);
    parts.values[1] = E::standard(volts, 0, 0);
    return parts;
}

// --- low-ohm ---

struct LowOhmSetup {
    FrameParts base;
    double limit = 1.0;
    double current = 210.0;
};

// nullopt: open leads.
FrameParts lowOhmFrame(const LowOhmSetup& setup, std::optional<double> resistance, bool zeroed,
                      SimRandom& random)
{
    FrameParts parts = setup.base;
    parts.settings[E::kB6] = zeroed ? 1 : 0;
    if (!resistance) {
        // The overload flag stands in for a resistance here; the current reads 0, and open leads
        // count as an alarm.
        E::setOverload(parts, 1);
        parts.values[1] = E::standard(0, 0, 0);
        parts.testState = E::kTstAlarm;
        return parts;
    }
    // The floor lets only a zeroed reading dip below zero, and then no further than -0.01.
    const double reading = std::fmax(zeroed ? -0.01 : 0.0, *resistance + random.uniform(-0.01, 0.01));
    parts.values[0] = ohms(reading);
    parts.values[1] = E::standard(setup.current + random.uniform(-1.0, 1.0), 0, 0);
    parts.testState = reading > setup.limit ? E::kTstAlarm : E::kTstResult;
    return parts;
}

void appendLowOhm(Episode& episode, const LowOhmSetup& setup, std::optional<double> resistance,
                  bool zeroed, int count, SimRandom& random)
{
    for (int i = 0; i < count; ++i)
        episode.push_back(lowOhmFrame(setup, resistance, zeroed, random));
}

// --- voltage/phase ---

enum VoltageMode : std::uint8_t { kLinePe = 0, kNeutralPe = 1, kLineNeutral = 2, kPhase = 3 };

FrameParts voltageFrame(VoltageMode mode, const MainsSupply& supply)
{
    FrameParts parts = blank(FunctionCode::VoltagePhase);
    parts.settings[E::kB3] = mode;
    const double volts = mode == kLinePe ? supply.linePe : mode == kNeutralPe ? supply.neutralPe : supply.lineNeutral;
    // N-PE is drawn at 1.8 V or less and moves by at most 0.05 V a frame, so the kNeutralPe frames
    // of voltage() take this branch.
    if (volts < 5.0) {
        parts.values[0] = E::standard(5.0, 0, 1);  // shown as "< 5.0"
        parts.values[1] = E::standard(0, 2, 0);    // no frequency to show
    } else {
        parts.values[0] = E::standard(volts, 1, 1);
        parts.values[1] = E::standard(supply.frequency, 0, 2);
    }
    if (volts > 50.0)
        parts.indicator |= E::kIndWarn;
    supply.writeTriplet(parts, false, false);
    E::setNoData(parts, 4);
    return parts;
}

FrameParts phaseFrame(const MainsSupply& supply, bool reversed)
{
    FrameParts parts = blank(FunctionCode::VoltagePhase);
    parts.settings[E::kB3] = kPhase;
    // 230 V to neutral gives about 398 V between lines; the phase order travels in the unit code.
    parts.values[0] = E::standard(supply.lineLine(), reversed ? 4 : 3, 0); // "2.1.3" / "1.2.3"
    parts.values[1] = E::standard(supply.frequency, 0, 2);
    parts.indicator = E::kIndWarn;
    parts.testState = reversed ? E::kTstAlarm : E::kTstResult;
    E::setNoData(parts, 3);
    E::setNoData(parts, 4);
    return parts;
}

// --- loop/PFC ---

struct LoopSetup {
    FrameParts base;
    double impedance = 0.5;  // ohms; beyond the range when above 1999
    double ul = 50.0;
};

enum class LoopStage { Idle, Testing, Result };

void setLoopResult(FrameParts& parts, double impedance, double volts)
{
    // loop() uses 5000 ohms for this case; with 1 % of noise that is still at least 4950, so none
    // of its result frames falls back into the range. Returning early also skips the division
    // below.
    if (impedance >= 1999.0) {
        parts.values[0] = E::marked(1999, 0, 0, true);  // shown as "> 1999"
        parts.values[1] = E::standard(0, 2, 0);
        parts.testState = E::kTstAlarm;
        return;
    }
    parts.values[0] = E::marked(impedance, 0, E::decimalsFor(impedance, 2), false);
    // 230 V over 0.5 ohms is 460 A with unit code 0; over 0.2 ohms it is 1150 A, stored as 1.15
    // with unit code 1.
    const double amps = volts / impedance;
    if (amps >= 1000.0)
        parts.values[1] = E::marked(amps / 1000.0, 1, E::decimalsFor(amps / 1000.0, 2), false);
    else
        parts.values[1] = E::marked(amps, 0, E::decimalsFor(amps, 1), false);
    parts.testState = impedance > kLoopMaxImpedance ? E::kTstAlarm : E::kTstResult;
}

FrameParts loopFrame(const LoopSetup& setup, LoopStage stage, const MainsSupply& supply, SimRandom& random)
{
    FrameParts parts = setup.base;
    // The supply and `ul` are filled in for every stage, so an idle frame has them too; only
    // values 1 and 2 depend on the stage.
    supply.writeTriplet(parts, true, true);
    parts.values[3] = E::inverted(setup.ul, 0);
    if (stage == LoopStage::Idle) {
        E::setNoData(parts, 1);
        E::setNoData(parts, 2);
    } else if (stage == LoopStage::Testing) {
        parts.settings[E::kB7] = 1;
        parts.values[0] = E::standard(0, 2, 0);  // unit codes that mean "no reading yet"
        parts.values[1] = E::standard(0, 2, 0);
    } else {
        const double impedance = setup.impedance * random.uniform(0.99, 1.01);
        // The fault current has to follow from the voltage of the loop being measured: kB3 of 0
        // takes L-PE, otherwise L-N.
        setLoopResult(parts, impedance, setup.base.settings[E::kB3] == 0 ? supply.linePe : supply.lineNeutral);
    }
    return parts;
}

void appendLoop(Episode& episode, const LoopSetup& setup, LoopStage stage, int count, MainsSupply& supply,
                SimRandom& random)
{
    for (int i = 0; i < count; ++i) {
        // `supply` is the caller's and is changed in place, so the next stage carries on from the
        // last voltages instead of jumping back.
        supply = supply.jittered(random);
        episode.push_back(loopFrame(setup, stage, supply, random));
    }
}

} // namespace

Episode MeasurementEpisodes::earth(SimRandom& random)
{
    FrameParts base = blank(FunctionCode::Earth);
    base.settings[E::kB6] = random.chance(0.3) ? '1' : 0;  // leads zeroed
    // The same bit that writeTriplet() sets for the supply; earth frames never go through
    // writeTriplet(), so here it depends on this draw alone.
    base.indicator = random.chance(0.5) ? E::kIndSupply : 0; // beeper on
    // One episode in ten gets 4000 ohms, which stays beyond the range whatever the noise. The
    // others reach up to 180, so some of them pass the 100 ohm warning.
    const double resistance = random.chance(0.1) ? kEarthRange * 2 : random.uniform(1.5, 180.0);
    const double current = random.uniform(2.0, 3.6);

    Episode episode;
    FrameParts idle = base;
    E::setNoData(idle, 1);
    E::setNoData(idle, 2);
    append(episode, idle, 4);
    FrameParts measuring = idle;
    measuring.settings[E::kB7] = '1';
    append(episode, measuring, 3);
    // Results are copied from `base`, not from `idle`, so the no-data marks do not carry over.
    for (int i = 0; i < 8; ++i)
        episode.push_back(earthResult(base, resistance, current, random));
    return episode;
}

Episode MeasurementEpisodes::insulation(SimRandom& random)
{
    FrameParts base = blank(FunctionCode::Insulation);
    base.settings[E::kB3] = 2;  // 500 V
    base.settings[E::kB4] = random.chance(0.5) ? 1 : 0;
    base.settings[E::kB6] = static_cast<std::uint8_t>(random.between(2, 6));
    const double reference = kInsulationReferences[base.settings[E::kB6]];
    const double final = drawInsulation(random, reference);
    // A low resistance pulls the source down: 0.1 megaohms is a fifth of kInsulationFullLoad, so
    // 520 V sinks to 104 V. From 0.5 megaohms up the voltage is held.
    const double volts = random.uniform(505.0, 535.0) * std::fmin(1.0, final / kInsulationFullLoad);

    Episode episode;
    FrameParts idle = base;
    idle.values[1] = E::standard(0, 0, 0);
    E::setNoData(idle, 1);
    append(episode, idle, 3);
    constexpr int kRampFrames = 10;
    for (int k = 1; k <= kRampFrames; ++k) {
        const double progress = static_cast<double>(k) / kRampFrames;
        // The resistance climbs with the square of the progress and the voltage three times as
        // fast as the progress, so at k = 4 the voltage is full but the resistance only 16 % of
        // `final`. With a `final` of 40000 the frames read 400 megaohms, then 1.6 gigaohms, and
        // overload from k = 5 on. The floor of 0.01 keeps a faulty circuit from starting at almost
        // zero.
        FrameParts running = insulationFrame(base, std::fmax(0.01, final * progress * progress),
                                            volts * std::fmin(1.0, 3 * progress) + random.uniform(-1, 1));
        running.settings[E::kB7] = 1;
        episode.push_back(running);
    }
    FrameParts result = insulationFrame(base, final, volts);
    // Judged by the drawn value, not the stored one, so insulation beyond the range counts as a
    // pass.
    result.testState = final < reference ? E::kTstAlarm : E::kTstResult;
    append(episode, result, 6);
    return episode;
}

Episode MeasurementEpisodes::lowOhm(SimRandom& random)
{
    LowOhmSetup setup;
    setup.base = blank(FunctionCode::LowOhm);
    const int range = random.between(0, 4);
    setup.base.settings[E::kB3] = static_cast<std::uint8_t>(range);
    setup.base.settings[E::kB4] = random.chance(0.5) ? 1 : 0;
    setup.base.settings[E::kB7] = 1;
    setup.limit = kLowOhmRanges[static_cast<std::size_t>(range)];
    setup.current = random.uniform(205.0, 230.0);
    const double leads = random.uniform(0.12, 0.45);
    // Reaching 30 % above the limit lets some circuits fail even after zeroing.
    const double circuit = random.uniform(0.05, setup.limit * 1.3);

    Episode episode;
    // Open leads come first, then the circuit with the leads' own resistance, the leads alone, and
    // both again after zeroing. With a limit of 1.0, a circuit of 0.8 and leads of 0.3 alarm at
    // about 1.1 and pass at about 0.8 once zeroed.
    appendLowOhm(episode, setup, std::nullopt, false, 4, random);
    appendLowOhm(episode, setup, circuit + leads, false, 5, random);
    appendLowOhm(episode, setup, leads, false, 4, random);
    appendLowOhm(episode, setup, 0.0, true, 3, random);
    appendLowOhm(episode, setup, circuit, true, 6, random);
    return episode;
}

Episode MeasurementEpisodes::voltage(SimRandom& random)
{
    MainsSupply supply = MainsSupply::draw(random);
    Episode episode;
    FrameParts idle = blank(FunctionCode::VoltagePhase);
    for (int n = 1; n <= 4; ++n)
        E::setNoData(idle, n);
    append(episode, idle, 3);
    const std::array<std::pair<VoltageMode, int>, 3> modes = {{{kLinePe, 6}, {kNeutralPe, 4}, {kLineNeutral, 4}}};
    for (const auto& [mode, count] : modes) {
        for (int i = 0; i < count; ++i) {
            supply = supply.jittered(random);
            episode.push_back(voltageFrame(mode, supply));
        }
    }
    const bool reversed = random.chance(0.15);
    for (int i = 0; i < 6; ++i) {
        // The phase frames go on from the same drifting supply, while the phase order is drawn
        // once and holds for all six.
        supply = supply.jittered(random);
        episode.push_back(phaseFrame(supply, reversed));
    }
    return episode;
}

Episode MeasurementEpisodes::loop(SimRandom& random)
{
    LoopSetup setup;
    setup.base = blank(FunctionCode::Loop);
    const bool lineNeutral = random.chance(0.4);
    setup.base.settings[E::kB3] = lineNeutral ? 1 : 0;
    setup.base.settings[E::kB4] = random.chance(0.5) ? 1 : 0;  // "Hi Amp"
    setup.base.settings[E::kB6] = random.chance(0.3) ? 1 : 0;  // leads zeroed
    // Set before writeTriplet() runs, which only adds bits, so each frame of the episode keeps it.
    setup.base.indicator = random.chance(0.5) ? E::kIndWarn : 0;
    setup.ul = random.chance(0.5) ? 50.0 : 25.0;
    // Apart from the 5000 ohm case, an L-N loop stays at 0.91 ohms or less with noise and passes;
    // an L-PE loop can exceed 1.44 and alarm.
    setup.impedance = random.chance(0.08) ? 5000.0 : lineNeutral ? random.uniform(0.1, 0.9) : random.uniform(0.2, 1.8);

    MainsSupply supply = MainsSupply::draw(random);
    Episode episode;
    appendLoop(episode, setup, LoopStage::Idle, 3, supply, random);
    appendLoop(episode, setup, LoopStage::Testing, 2, supply, random);
    appendLoop(episode, setup, LoopStage::Result, 8, supply, random);
    return episode;
}

} // namespace norvalis
