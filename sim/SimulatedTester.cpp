/*
 * Produces an endless sequence of frames from a named scenario. A static table maps each name to a
 * list of uses; when the queue runs dry, the next use is turned into an episode of frame parts,
 * and nextFrame encodes these one at a time. One random generator serves all episodes, so the
 * readings depend on the seed and on the order in which episodes are made. Scenario lists, name
 * checks and error texts all read the same table.
 */
#include "sim/SimulatedTester.h"

#include "sim/MeasurementEpisodes.h"
#include "sim/RcdEpisodes.h"
#include "sim/SimRandom.h"
#include "sim/SimulatorOptions.h"

#include <algorithm>

namespace norvalis {

namespace {
// One entry stands for one episode; the RCD modes are separate entries so that a scenario can
// order them freely.
enum class Use { Earth, Insulation, LowOhm, Voltage, Loop, RcdHalf, RcdX1, RcdX2, RcdX5, RcdRamp, RcdAuto };

struct ScenarioPlan {
    const char* name;
    const char* summary;
    std::vector<Use> uses;
};

// The only place where scenarios are defined: a new row here is at once accepted by isScenario and
// listed by scenarios and scenarioNames. Being a function-local static, the table is built on
// first use and stays in place for the life of the program.
const std::vector<ScenarioPlan>& plans()
{
    static const std::vector<ScenarioPlan> table = {
        {"tour", "every function in turn, RCD single tests and an Auto sequence",
         {Use::Earth, Use::Insulation, Use::LowOhm, Use::Voltage, Use::Loop, Use::RcdHalf, Use::RcdX1,
          Use::RcdX2, Use::RcdX5, Use::RcdRamp, Use::RcdAuto}},
        {"earth", "earth resistance tests", {Use::Earth}},
        {"insulation", "insulation tests at 500 V", {Use::Insulation}},
        {"lowohm", "continuity with and without zeroed leads", {Use::LowOhm}},
        {"voltage", "supply voltages and phase sequence", {Use::Voltage}},
        {"loop", "loop impedance and prospective fault current", {Use::Loop}},
        {"rcd", "RCD single tests cycling X1/2, X1, X2, X5, RAMP",
         {Use::RcdHalf, Use::RcdX1, Use::RcdX2, Use::RcdX5, Use::RcdRamp}},
        {"rcdauto", "RCD Auto sequences of six steps", {Use::RcdAuto}},
    };
    return table;
}

// The pointer stays valid because the table is never changed after it is built. The match is
// exact, including case.
const ScenarioPlan* findPlan(const std::string& name)
{
    const auto& table = plans();
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& plan) { return name == plan.name; });
    return found == table.end() ? nullptr : &*found;
}

// Each call draws fresh values from the shared generator, so the same use gives different readings
// next time.
Episode episodeFor(Use use, SimRandom& random)
{
    switch (use) {
    case Use::Earth: return MeasurementEpisodes::earth(random);
    case Use::Insulation: return MeasurementEpisodes::insulation(random);
    case Use::LowOhm: return MeasurementEpisodes::lowOhm(random);
    case Use::Voltage: return MeasurementEpisodes::voltage(random);
    case Use::Loop: return MeasurementEpisodes::loop(random);
    case Use::RcdHalf: return RcdEpisodes::single(random, RcdMode::Half);
    case Use::RcdX1: return RcdEpisodes::single(random, RcdMode::X1);
    case Use::RcdX2: return RcdEpisodes::single(random, RcdMode::X2);
    case Use::RcdX5: return RcdEpisodes::single(random, RcdMode::X5);
    case Use::RcdRamp: return RcdEpisodes::single(random, RcdMode::Ramp);
    case Use::RcdAuto: return RcdEpisodes::automatic(random);
    }
    // Reached only for a value outside the enumerators. An empty episode adds nothing to the
    // queue, and nextFrame then moves on to the next use.
    return {};
}
} // namespace

const std::vector<SimulatedTester::Scenario>& SimulatedTester::scenarios()
{
    // Built once from the plans, so callers can keep the returned reference.
    static const std::vector<Scenario> list = [] {
        std::vector<Scenario> result;
        for (const ScenarioPlan& plan : plans())
            result.push_back({plan.name, plan.summary});
        return result;
    }();
    return list;
}

bool SimulatedTester::isScenario(const std::string& name)
{
    return findPlan(name) != nullptr;
}

std::string SimulatedTester::scenarioNames()
{
    std::string names;
    for (const ScenarioPlan& plan : plans())
        names += (names.empty() ? "" : ", ") + std::string(plan.name);
    return names;
}

std::unique_ptr<SimulatedTester> SimulatedTester::create(const std::string& scenario, std::uint32_t seed,
                                                         std::string* error)
{
    std::string name;
    if (!SimulatorOptions::parseScenario(scenario, name, error))
        return nullptr;
    // The constructor is private, so make_unique could not call it. This keeps create as the way
    // in, with the name already checked.
    return std::unique_ptr<SimulatedTester>(new SimulatedTester(name, seed));
}

SimulatedTester::SimulatedTester(std::string scenario, std::uint32_t seed)
    : scenario_(std::move(scenario))
    , random_(std::make_unique<SimRandom>(seed))
{
}

// Defined where SimRandom is complete, which the unique_ptr member needs for deletion.
SimulatedTester::~SimulatedTester() = default;

const std::string& SimulatedTester::scenario() const
{
    return scenario_;
}

void SimulatedTester::queueNextUse()
{
    // findPlan cannot return null here, since create accepts only names found in the same table.
    const std::vector<Use>& uses = findPlan(scenario_)->uses;
    // The modulo restarts the scenario: tour has 11 uses, so nextUse_ 11 picks index 0, the earth
    // test, again.
    const Episode episode = episodeFor(uses[nextUse_ % uses.size()], *random_);
    ++nextUse_;
    pending_.insert(pending_.end(), episode.begin(), episode.end());
}

SimulatedTester::Frame SimulatedTester::nextFrame()
{
    // Loops rather than testing once, so an episode without frames would be passed over. The queue
    // is never empty when front is called below.
    while (pending_.empty())
        queueNextUse();
    Frame frame;
    frame.parts = pending_.front();
    pending_.pop_front();
    // Bytes are built from the same parts that are returned, so a caller can compare the two.
    frame.bytes = FrameBuilder::build(frame.parts);
    return frame;
}

} // namespace norvalis
