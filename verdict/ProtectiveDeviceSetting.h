#pragma once

#include "verdict/ProtectiveDevice.h"

#include <optional>
#include <string>
#include <string_view>

namespace norvalis {

// The protective-device setting, read once when the settings are: the device it names, or why
// it names none. The judge looks at the device at every loop reading and never at the text.
class ProtectiveDeviceSetting {
public:
    ProtectiveDeviceSetting() = default; // not set
    explicit ProtectiveDeviceSetting(std::string text);

    // The text as set ("B32"), kept with each stored verdict; empty when not set.
    const std::string& text() const { return text_; }
    const std::optional<ProtectiveDevice>& device() const { return device_; }
    // Why a text that is set names no device; empty when it names one or is not set.
    const std::string& problem() const { return problem_; }

    // Why the text names no device, in the words the Settings screen shows at the field ("the
    // curve is B, C or D"); empty when it names one.
    static std::string whyNoDevice(std::string_view text);

private:
    std::string text_;
    std::optional<ProtectiveDevice> device_;
    std::string problem_;
};

} // namespace norvalis
