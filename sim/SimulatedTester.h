#pragma once

#include "frame/FrameBuilder.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace norvalis {

class SimRandom;

// A model of the tester: it runs through the functions of a scenario, one use after another,
// with readings that vary from use to use, and hands out the frames the tester would send.
// Deterministic: the same scenario and seed give the same frames. The caller sets the pace.
class SimulatedTester {
public:
    struct Scenario {
        std::string name;
        std::string summary;
    };
    struct Frame {
        FrameParts parts;
        std::array<std::uint8_t, 36> bytes{};
    };

    static const std::vector<Scenario>& scenarios();
    static bool isScenario(const std::string& name);
    // "tour, earth, ..." for error messages.
    static std::string scenarioNames();
    // nullptr, with `error` saying why, for an unknown scenario.
    static std::unique_ptr<SimulatedTester> create(const std::string& scenario, std::uint32_t seed,
                                                   std::string* error = nullptr);

    ~SimulatedTester();
    SimulatedTester(const SimulatedTester&) = delete;
    SimulatedTester& operator=(const SimulatedTester&) = delete;

    // The next frame; the scenario repeats without end.
    Frame nextFrame();
    const std::string& scenario() const;

private:
    SimulatedTester(std::string scenario, std::uint32_t seed);
    void queueNextUse();

    std::string scenario_;
    std::unique_ptr<SimRandom> random_;
    std::size_t nextUse_ = 0;
    std::deque<FrameParts> pending_;
};

} // namespace norvalis
