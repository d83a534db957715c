/*
 * Checks and converts the text forms of the simulator settings. Each single-value parser writes
 * its output only on success, and the URI parser splits its argument and hands the pieces to them.
 * Parts left out keep the values already in the options. The error pointer may be null, in which
 * case only the return value tells of a failure.
 */
#include "sim/SimulatorOptions.h"

#include "frame/NumberText.h"
#include "sim/SimulatedTester.h"

#include <cmath>

namespace norvalis {

bool SimulatorOptions::parseRate(const std::string& text, double& rate, std::string* error)
{
    if (text == "max") {
        rate = kUnlimitedRate;
        return true;
    }
    const std::optional<double> value = NumberText::whole<double>(text);
    // Infinity and NaN are refused as numbers, so "max" is the only text that yields the unlimited
    // rate.
    if (!value || !std::isfinite(*value) || *value <= 0.0 || *value > kMaxRate) {
        if (error)
            *error = "bad rate '" + text + "' (frames per second, more than 0 and at most 100000, or max)";
        return false;
    }
    rate = *value;
    return true;
}

bool SimulatorOptions::parseSeed(const std::string& text, std::uint32_t& seed, std::string* error)
{
    const std::optional<std::uint32_t> value = NumberText::whole<std::uint32_t>(text);
    if (!value) {
        if (error)
            *error = "bad seed '" + text + "' (a number from 0 to 4294967295)";
        return false;
    }
    seed = *value;
    return true;
}

bool SimulatorOptions::parseScenario(const std::string& text, std::string& scenario, std::string* error)
{
    if (!SimulatedTester::isScenario(text)) {
        if (error)
            *error = "unknown scenario '" + text + "' (scenarios: " + SimulatedTester::scenarioNames() + ")";
        return false;
    }
    scenario = text;
    return true;
}

bool SimulatorOptions::parseUriArgument(const std::string& argument, SimulatorOptions& options, std::string* error)
{
    static const std::string kSeedKey = ",seed=";
    const std::size_t comma = argument.find(',');
    // Whatever follows the first comma must start with "seed="; this is checked before any option
    // is written.
    if (comma != std::string::npos && argument.compare(comma, kSeedKey.size(), kSeedKey) != 0) {
        if (error)
            *error = "bad simulator option '" + argument.substr(comma + 1) + "' (expected seed=S)";
        return false;
    }
    // For "rcdauto@8,seed=7" the comma is at 9 and the '@' at 7, giving name "rcdauto", rate text
    // "8" and seed text "7". Without a comma or '@', npos makes substr take the whole text.
    const std::string head = argument.substr(0, comma);
    const std::size_t at = head.find('@');
    const std::string name = head.substr(0, at);
    // An empty name, as in "@2", leaves the scenario as it was.
    if (!name.empty() && !parseScenario(name, options.scenario, error))
        return false;
    if (at != std::string::npos && !parseRate(head.substr(at + 1), options.rate, error))
        return false;
    // A failure here can leave the scenario and rate already changed, so options should be used
    // only after a true result.
    return comma == std::string::npos || parseSeed(argument.substr(comma + kSeedKey.size()), options.seed, error);
}

} // namespace norvalis
