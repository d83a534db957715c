#include "verdict/ProtectiveDeviceSetting.h"

#include <utility>

namespace norvalis {

ProtectiveDeviceSetting::ProtectiveDeviceSetting(std::string text)
    : text_(std::move(text)), device_(ProtectiveDevice::parse(text_))
{
    if (!device_ && !text_.empty())
        problem_ = "protective device \"" + text_ + "\" not understood";
}

} // namespace norvalis
