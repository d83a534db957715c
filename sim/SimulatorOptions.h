#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace norvalis {

// How a simulated tester is run: scenario, frames per second and seed, with the parsers the
// command line and the "sim" accessory URI share. Parsers return false, with `error` saying why.
class SimulatorOptions {
public:
    static constexpr double kDefaultRate = 4.0;
    static constexpr double kMaxRate = 100000.0;
    // "max": as fast as the output takes the frames.
    static constexpr double kUnlimitedRate = std::numeric_limits<double>::infinity();

    std::string scenario = "tour";
    double rate = kDefaultRate;
    std::uint32_t seed = 1;

    // A positive number of frames per second up to kMaxRate, or "max" (kUnlimitedRate).
    static bool parseRate(const std::string& text, double& rate, std::string* error = nullptr);
    // A decimal number 0..4294967295.
    static bool parseSeed(const std::string& text, std::uint32_t& seed, std::string* error = nullptr);
    static bool parseScenario(const std::string& text, std::string& scenario, std::string* error = nullptr);
    // The argument of a "sim" URI: [SCENARIO][@RATE][,seed=S], each part optional
    // ("", "loop", "tour@20", "rcdauto@8,seed=7", "@2").
    static bool parseUriArgument(const std::string& argument, SimulatorOptions& options, std::string* error = nullptr);
};

} // namespace norvalis
