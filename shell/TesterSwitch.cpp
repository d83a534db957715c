/*
 * Swaps the tester the window uses and tells which one that is. use() makes the new backends
 * before it replaces the old ones, then stores the URI; inUse() and state() look at the connected
 * accessories first and fall back on that stored setting. same() compares URIs through
 * simulatedScenario().
 */
#include "shell/TesterSwitch.h"

#include "platform/UserDefaults.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "shell/LaunchOptions.h"
#include "sim/AccessoryBackends.h"
#include "sim/SimulatorOptions.h"

#include <optional>

namespace norvalis {

bool TesterSwitch::use(const std::string& uri, std::string* error)
{
    auto backends = AccessoryBackends::fromUris({uri}, error);
    // Returning before the manager is touched keeps the present tester in use when the URI is
    // refused.
    if (backends.empty())
        return false;
    EAAccessoryManager::sharedAccessoryManager().replaceBackends(std::move(backends));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(uri, kAccessoryKey);
    if (!defaults.synchronize() && error)
        *error = "the choice is used now but could not be stored for the next start";
    return true;
}

TesterSwitch::InUse TesterSwitch::inUse()
{
    for (const auto& accessory : EAAccessoryManager::sharedAccessoryManager().connectedAccessories())
        if (const auto backend = accessory->backend())
            return {backend->uri(), true};
    return {UserDefaults::standardUserDefaults().stringForKey(kAccessoryKey).value_or(""), false};
}

namespace {
std::optional<std::string> simulatedScenario(const std::string& uri)
{
    // The character after "sim" must be one of these marks, so "simple:1" is no simulator; the
    // size test keeps uri[3] in range.
    if (uri.rfind("sim", 0) != 0 || (uri.size() > 3 && std::string(":@,").find(uri[3]) == std::string::npos))
        return std::nullopt;
    SimulatorOptions options;
    // Only a colon is dropped: "sim:loop" passes on "loop", "sim@8" passes on "@8".
    const std::string argument = uri.size() > 3 && uri[3] == ':' ? uri.substr(4) : uri.substr(3);
    if (!SimulatorOptions::parseUriArgument(argument, options))
        return std::nullopt;
    return options.scenario;
}
} // namespace

bool TesterSwitch::same(const std::string& a, const std::string& b)
{
    const std::optional<std::string> scenario = simulatedScenario(a);
    // When only `a` is a simulator, the other side is nullopt and the comparison is false.
    return scenario ? scenario == simulatedScenario(b) : a == b;
}

std::string TesterSwitch::state()
{
    const auto connected = EAAccessoryManager::sharedAccessoryManager().connectedAccessories();
    if (!connected.empty())
        return "Connected: " + connected.front()->name();
    const std::optional<std::string> chosen = UserDefaults::standardUserDefaults().stringForKey(kAccessoryKey);
    if (!chosen || chosen->empty())
        return "No tester chosen";
    return "Not connected: " + *chosen;
}

} // namespace norvalis
