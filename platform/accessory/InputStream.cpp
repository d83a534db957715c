/*
 * Forwards reads to the device from backend(), looked up anew in each call; without one nothing is
 * available and read gives -1.
 */
#include "platform/accessory/InputStream.h"

#include "platform/accessory/AccessoryBackend.h"

#include <algorithm>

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

std::size_t InputStream::readChunks(std::vector<std::uint8_t>& bytes, std::size_t chunk, std::size_t most)
{
    AccessoryBackend* device = backend();
    std::size_t total = 0;
    // The limit is tested before each read, not within it: full reads with chunk 100 and most 150
    // return 200.
    while (device && total < most && device->hasBytesAvailable()) {
        const std::size_t end = bytes.size();
        bytes.resize(end + chunk);
        const long n = device->read(bytes.data() + end, chunk);
        // A -1 counts as 0 here, so a failed read leaves no padding behind.
        bytes.resize(end + static_cast<std::size_t>(std::max(n, 0L)));
        if (n <= 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    return total;
}

} // namespace norvalis
