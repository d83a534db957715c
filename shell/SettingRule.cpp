/*
 * Checks the texts given for the installation limits and the mail account, and says what each
 * accepted one leads to. Two lists pair a settings key and its display texts with a check
 * function. A check returns either the value to keep and a line on its effect, or the reason for
 * refusing it. limitOf runs the same check over a stored value to get that line again.
 */
#include "shell/SettingRule.h"

#include "platform/mail/MailAccount.h"
#include "verdict/LimitRow.h"
#include "verdict/LimitTable.h"
#include "verdict/ProtectiveDevice.h"
#include "verdict/ProtectiveDeviceSetting.h"
#include "verdict/VerdictDefaults.h"

#include <cmath>
#include <cstdio>

namespace norvalis {

namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The missing value marks a refusal. An accepted empty text, such as no login, is a value holding
// an empty string.
SettingRule::Outcome refused(std::string reason)
{
    return {std::nullopt, std::move(reason), {}};
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The early return guarantees a last character here: " B32 " has first 1 and last 3, so 3
    // characters are kept.
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Needed after trimmed() too, which strips blanks and tabs but leaves line breaks.
bool oneLine(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

SettingRule::Outcome protectiveDevice(const std::string& text)
{
    const std::optional<ProtectiveDevice> device = ProtectiveDevice::parse(text);
    if (!device)
        return refused(ProtectiveDeviceSetting::whyNoDevice(text));
    const double tabulated = device->maximumZs();
    // The row's high serves as a factor: 2.00 Ω tabulated at 0.8 gives 1.60 Ω. The 80 % in the
    // message is fixed text and does not follow the table.
    const double limit = tabulated * LimitTable::row(LimitRow::kZsAmbient).high;
    const std::string name = std::string(1, device->curve()) + std::to_string(device->rating());
    return {name, {}, "Zs at most " + fixed(limit, 2) + " Ω (80 % of " + fixed(tabulated, 2) + " Ω)"};
}

// A positive finite number, with the limit text it gives.
SettingRule::Check positive(const char* unit, std::function<std::string(double)> limit)
{
    // The check outlives this call, so it copies limit; unit is copied as a pointer and must point
    // to a literal.
    return [unit, limit](const std::string& text) {
        if (trimmed(text).empty())
            return refused(std::string("give a number in ") + unit);
        const std::optional<double> value = VerdictDefaults::positiveNumber(text);
        if (!value)
            return refused(std::string("a number above 0 in ") + unit + " is needed");
        // Keeps the number as typed, without its outer blanks; only the limit text is reformatted.
        return SettingRule::Outcome{trimmed(text), {}, limit(*value)};
    };
}

SettingRule::Outcome server(const std::string& text)
{
    const std::string value = trimmed(text);
    if (value.empty())
        return refused("give smtp://HOST:587 or smtps://HOST:465");
    if (const std::string problem = MailAccount::serverProblem(value); !problem.empty())
        return refused(problem);
    // Relies on serverProblem having run first, since whatever lacks the smtps prefix is described
    // as STARTTLS.
    const bool tls = value.rfind("smtps://", 0) == 0;
    return {value, {}, tls ? "TLS from the first byte" : "STARTTLS is required; a server without it is refused"};
}

SettingRule::Outcome address(const std::string& text)
{
    const std::string value = trimmed(text);
    // The first @ needs text on both sides. Blanks, angle brackets and commas are refused, which
    // keeps out display names and lists.
    const std::size_t at = value.find('@');
    if (value.empty() || at == 0 || at == std::string::npos || at + 1 == value.size() || !oneLine(value)
        || value.find_first_of(" <>,") != std::string::npos)
        return refused("an address such as name@example.org is needed");
    return {value, {}, "test mail goes to this address"};
}

SettingRule::Outcome login(const std::string& text)
{
    const std::string value = trimmed(text);
    if (!oneLine(value))
        return refused("the login is one line");
    return {value, {}, value.empty() ? "no login" : "login " + value};
}

// The file must pass the same checks a send applies: a regular file only its owner may read.
SettingRule::Outcome passwordFile(const std::string& text)
{
    const std::string value = trimmed(text);
    if (value.empty() || value.front() != '/' || !oneLine(value))
        return refused("give the whole path of the file, from /");
    // Reads the file only to test it: the outcome carries the path, not the password.
    if (const MailAccount::Password password = MailAccount::fromFile(value); !password.value)
        return refused(password.problem);
    return {value, {}, "the password is read from this file at each send"};
}

} // namespace

std::vector<SettingRule> SettingRule::installationLimits()
{
    // The RCD check copies high from this row. If high were 50, 30 mA would give 50 / 0.030 = 1667
    // Ω.
    const LimitRow& touch = LimitTable::row(LimitRow::kEarthTouchVoltage);
    return {
        {VerdictDefaults::kProtectiveDevice, "Protective device", "curve B, C or D and rating 6 to 63 A (BS 7671 Table 41.3)",
         "B32", &protectiveDevice},
        {VerdictDefaults::kBreakingCapacity, "Breaking capacity (kA)", "the PFC may not exceed it", "6",
         positive("kA", [](double kA) { return "PFC at most " + fixed(kA, 1) + " kA"; })},
        {VerdictDefaults::kContinuityMax, "Continuity at most (Ω)", "the designer's value for R1+R2 and R2", "0.5",
         positive("Ω", [](double ohms) { return "R at most " + fixed(ohms, 2) + " Ω"; })},
        {VerdictDefaults::kRcdRatedCurrent, "RCD rated current (mA)", touch.rule, "30",
         positive("mA",
                  [high = touch.high](double mA) { return "RA at most " + fixed(high / (mA / 1000.0), 0) + " Ω"; })},
    };
}

std::vector<SettingRule> SettingRule::mailAccount()
{
    return {
        {"mailServer", "Server", "smtps:// is TLS at once; smtp:// must offer STARTTLS", "smtps://mail.example.org:465",
         &server},
        {"mailFrom", "From", "the sender of every mail", "name@example.org", &address},
        {"mailUser", "Login", "empty: the server takes mail without a login", "name", &login},
        {"mailPasswordFile", "Password file", "readable by you alone (chmod 600)", "/home/you/.norvalis-smtp", &passwordFile},
    };
}

// Empty for an unset or empty setting, so an empty login does not show "no login" here, and also
// for a stored value its check refuses.
std::string SettingRule::limitOf(const std::optional<std::string>& stored) const
{
    if (!stored || stored->empty())
        return {};
    return check(*stored).limit;
}

} // namespace norvalis
