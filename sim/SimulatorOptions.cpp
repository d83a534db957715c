#include "sim/SimulatorOptions.h"

#include "sim/SimulatedTester.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace norvalis {

bool SimulatorOptions::parseRate(const std::string& text, double& rate, std::string& error)
{
    if (text == "max") {
        rate = kUnlimitedRate;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > kMaxRate) {
        error = "bad rate '" + text + "' (frames per second, more than 0 and at most 100000, or max)";
        return false;
    }
    rate = value;
    return true;
}

bool SimulatorOptions::parseSeed(const std::string& text, std::uint32_t& seed, std::string& error)
{
    char* end = nullptr;
    errno = 0;
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long long value = digits ? std::strtoull(text.c_str(), &end, 10) : 0;
    if (!digits || errno != 0 || value > 0xFFFFFFFFull) {
        error = "bad seed '" + text + "' (a number from 0 to 4294967295)";
        return false;
    }
    seed = static_cast<std::uint32_t>(value);
    return true;
}

bool SimulatorOptions::parseScenario(const std::string& text, std::string& scenario, std::string& error)
{
    if (!SimulatedTester::isScenario(text)) {
        error = "unknown scenario '" + text + "' (scenarios: " + SimulatedTester::scenarioNames() + ")";
        return false;
    }
    scenario = text;
    return true;
}

bool SimulatorOptions::parseUriArgument(const std::string& argument, SimulatorOptions& options, std::string& error)
{
    static const std::string kSeedKey = ",seed=";
    const std::size_t comma = argument.find(',');
    if (comma != std::string::npos && argument.compare(comma, kSeedKey.size(), kSeedKey) != 0) {
        error = "bad simulator option '" + argument.substr(comma + 1) + "' (expected seed=S)";
        return false;
    }
    const std::string head = argument.substr(0, comma);
    const std::size_t at = head.find('@');
    const std::string name = head.substr(0, at);
    if (!name.empty() && !parseScenario(name, options.scenario, error))
        return false;
    if (at != std::string::npos && !parseRate(head.substr(at + 1), options.rate, error))
        return false;
    return comma == std::string::npos || parseSeed(argument.substr(comma + kSeedKey.size()), options.seed, error);
}

} // namespace norvalis
