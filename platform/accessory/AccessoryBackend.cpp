/*
 * Backends that do not override it offer only the tester's protocol.
 */
#include "platform/accessory/AccessoryBackend.h"

namespace norvalis {

std::vector<std::string> AccessoryBackend::protocolStrings() const
{
    return {kTesterProtocol};
}

} // namespace norvalis
