#include "shell/TesterSwitch.h"

#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "shell/LaunchOptions.h"
#include "sim/AccessoryBackends.h"

namespace norvalis {

bool TesterSwitch::use(const std::string& uri, std::string* error)
{
    auto backends = AccessoryBackends::fromUris({uri}, error);
    if (backends.empty())
        return false;
    EAAccessoryManager::sharedAccessoryManager().replaceBackends(std::move(backends));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(uri, kAccessoryKey);
    if (!defaults.synchronize() && error)
        *error = "the choice is used now but could not be stored for the next start";
    return true;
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
