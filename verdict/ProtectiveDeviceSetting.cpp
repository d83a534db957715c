/*
 * Parses the setting's text once and stores either the device or a worded reason, retracing the
 * parser's checks to find the first that failed.
 */
#include "verdict/ProtectiveDeviceSetting.h"

#include <cctype>
#include <utility>

namespace norvalis {

// text_ must stay declared before device_, which is parsed from it after the move.
ProtectiveDeviceSetting::ProtectiveDeviceSetting(std::string text)
    : text_(std::move(text)), device_(ProtectiveDevice::parse(text_))
{
    if (!device_ && !text_.empty())
        problem_ = "protective device \"" + text_ + "\" not understood: " + whyNoDevice(text_);
}

std::string ProtectiveDeviceSetting::whyNoDevice(std::string_view text)
{
    if (ProtectiveDevice::parse(text))
        return {};
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return "give the curve and the rating, as B32";
    const char curve = static_cast<char>(std::toupper(static_cast<unsigned char>(text[first])));
    if (curve != 'B' && curve != 'C' && curve != 'D')
        return "the curve is B, C or D";
    // Reached by "B", "B5" and "B64" alike.
    return "the rating is a whole number of 6 to 63 A";
}

} // namespace norvalis
