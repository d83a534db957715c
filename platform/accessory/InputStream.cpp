#include "platform/accessory/InputStream.h"

#include "platform/accessory/AccessoryBackend.h"

namespace norvalis {

bool InputStream::hasBytesAvailable() const
{
    const AccessoryBackend* device = backend();
    return device && device->hasBytesAvailable();
}

long InputStream::read(std::uint8_t* buffer, std::size_t maxLength)
{
    AccessoryBackend* device = backend();
    return device ? device->read(buffer, maxLength) : -1;
}

} // namespace norvalis
