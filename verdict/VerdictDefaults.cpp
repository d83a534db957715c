/*
 * Builds the judge's settings from stored texts, fetched by key through a lookup function, so the
 * parsing does not depend on where they are kept. A number that does not read becomes unset, while
 * a device text that does not read is kept together with its problem; both are logged. Each load()
 * reads the defaults anew, and a judge keeps the settings it was made with.
 */
#include "verdict/VerdictDefaults.h"

#include "frame/NumberText.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace norvalis {

namespace {
std::optional<double> number(const VerdictDefaults::Lookup& text, const char* key)
{
    const std::optional<std::string> stored = text(key);
    // Blank text counts as unset and is not logged.
    if (!stored || stored->find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    const std::optional<double> value = VerdictDefaults::positiveNumber(*stored);
    if (!value)
        Log::line(std::string("verdict setting ") + key + " is not a positive number: " + *stored);
    return value;
}

// A device that does not read leaves the loop unchecked: say so, as for the numbers.
ProtectiveDeviceSetting device(const VerdictDefaults::Lookup& text, const char* key)
{
    ProtectiveDeviceSetting setting(text(key).value_or(std::string()));
    if (!setting.problem().empty())
        Log::line(std::string("verdict setting ") + key + " is not a curve B, C or D with a rating of 6 to 63 A: " +
                  setting.text());
    return setting;
}
} // namespace

std::optional<double> VerdictDefaults::positiveNumber(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    // For " 6 " first and last are both 1, giving a length of 1.
    const std::optional<double> value = NumberText::whole<double>(std::string_view(text).substr(first, last + 1 - first));
    if (!value || !std::isfinite(*value) || !(*value > 0))
        return std::nullopt;
    return value;
}

VerdictSettings VerdictDefaults::fromTexts(const Lookup& text)
{
    VerdictSettings settings;
    settings.protectiveDevice = device(text, kProtectiveDevice);
    settings.breakingCapacity = number(text, kBreakingCapacity);
    settings.continuityMax = number(text, kContinuityMax);
    // Unlike the optional fields, this one keeps its default of 30 when the text is unset or
    // unreadable.
    if (const std::optional<double> rated = number(text, kRcdRatedCurrent))
        settings.rcdRatedCurrent = *rated;
    return settings;
}

VerdictSettings VerdictDefaults::load()
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The lambda borrows defaults by reference; fromTexts calls it only before returning and does
    // not keep it.
    return fromTexts([&](const std::string& key) { return defaults.stringForKey(key); });
}

ReadingJudge VerdictDefaults::judge()
{
    return ReadingJudge(load());
}

} // namespace norvalis
