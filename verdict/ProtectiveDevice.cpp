/*
 * Turns text such as "c16" into a breaker and gives the loop impedance it allows; a device exists
 * only after a successful parse.
 */
#include "verdict/ProtectiveDevice.h"

#include "frame/NumberText.h"

#include "verdict/LimitTable.h"

#include <cctype>

namespace norvalis {

namespace {
constexpr int kLowestRating = 6;
constexpr int kHighestRating = 63;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}
} // namespace

std::optional<ProtectiveDevice> ProtectiveDevice::parse(std::string_view text)
{
    text = trimmed(text);
    if (text.size() < 2)
        return std::nullopt;
    // The cast keeps a byte above 127 from reaching toupper as a negative int, which is undefined.
    const char curve = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (curve != 'B' && curve != 'C' && curve != 'D')
        return std::nullopt;
    const std::string_view digits = text.substr(1);
    const std::optional<int> rating = NumberText::within(digits, kLowestRating, kHighestRating);
    if (!rating)
        return std::nullopt;
    return ProtectiveDevice(curve, *rating);
}

double ProtectiveDevice::maximumZs() const
{
    const LimitRow::Id id = curve_ == 'B'   ? LimitRow::kZsCurveB
                            : curve_ == 'C' ? LimitRow::kZsCurveC
                                            : LimitRow::kZsCurveD;
    // The row's high is ohms times amps, shared by a whole curve: B16 gets twice the ohms of B32.
    // The rating is never zero, since parse admits only 6 to 63.
    return LimitTable::row(id).high / rating_;
}

} // namespace norvalis
