// norvalis-cli-documents makes bluez links itself (norvalis-cli hands a command given one over).
#include "platform/accessory/bluez/BluezAccessoryBackend.h"

namespace norvalis::cli {
namespace {
[[maybe_unused]] const bool registered = (BluezAccessoryBackend::registerScheme(), true);
} // namespace
} // namespace norvalis::cli
