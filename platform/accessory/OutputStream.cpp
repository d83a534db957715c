/*
 * Forwards writes to the device from backend(), looked up in each call; without one there is no
 * space and write gives -1.
 */
#include "platform/accessory/OutputStream.h"

#include "platform/accessory/AccessoryBackend.h"

namespace norvalis {

bool OutputStream::hasSpaceAvailable() const
{
    const AccessoryBackend* device = backend();
    return device && device->hasSpaceAvailable();
}

long OutputStream::write(const std::uint8_t* bytes, std::size_t length)
{
    AccessoryBackend* device = backend();
    return device ? device->write(bytes, length) : -1;
}

} // namespace norvalis
