#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace norvalis::bench {

// Times the project's work and its floor in the same run and reports their medians and ratio,
// so a loaded machine slows both alike.
class SideBySide {
public:
    template <typename Work>
    static double millisecondsOf(Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    void addProject(double ms) { project_.push_back(ms); }
    void addFloor(double ms) { floor_.push_back(ms); }

    // Counters `<name>ms`, `<name>floor_ms` and `<name>ratio` (name empty or ending in '_').
    void report(benchmark::State& state, const std::string& name = {}) const
    {
        const double project = median(project_);
        const double floor = median(floor_);
        state.counters[name + "ms"] = project;
        state.counters[name + "floor_ms"] = floor;
        state.counters[name + "ratio"] = floor > 0 ? project / floor : 0;
    }

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    }

private:
    std::vector<double> project_;
    std::vector<double> floor_;
};

} // namespace norvalis::bench
