#pragma once

namespace norvalis {

class EAAccessory;

// Told when its accessory goes away.
class EAAccessoryDelegate {
public:
    virtual ~EAAccessoryDelegate() = default;
    virtual void accessoryDidDisconnect(EAAccessory& accessory) = 0;
};

} // namespace norvalis
