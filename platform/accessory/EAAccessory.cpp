/*
 * Stands for one connection of a device without owning the device or its session, both held
 * weakly. Disconnect takes effect once and for good.
 */
#include "platform/accessory/EAAccessory.h"

#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EAAccessoryDelegate.h"
#include "platform/accessory/EASession.h"

namespace norvalis {

EAAccessory::EAAccessory(unsigned long connectionID, std::string name, std::vector<std::string> protocolStrings,
                         std::weak_ptr<AccessoryBackend> backend)
    : connectionID_(connectionID), name_(std::move(name)), protocolStrings_(std::move(protocolStrings)),
      backend_(std::move(backend))
{
}

std::shared_ptr<AccessoryBackend> EAAccessory::backend() const
{
    return connected_ ? backend_.lock() : nullptr;
}

void EAAccessory::disconnect()
{
    if (!connected_)
        return;
    // Cleared first, so the session's and the delegate's handlers already see the accessory as
    // disconnected and get no backend from it.
    connected_ = false;
    if (const std::shared_ptr<EASession> open = session())
        open->end();
    if (delegate_)
        delegate_->accessoryDidDisconnect(*this);
}

} // namespace norvalis
