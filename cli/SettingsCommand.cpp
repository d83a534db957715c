// norvalis-cli settings: reads and changes the user defaults, so nobody edits the file by hand.
#include "cli/CliCommand.h"
#include "cli/Json.h"
#include "cli/StoredJson.h"
#include "frame/NumberText.h"
#include "platform/UserDefaults.h"
#include "platform/mail/MailAccount.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kUsage =
    "usage: norvalis-cli settings [KEY [VALUE]]\n"
    "       norvalis-cli settings KEY --unset\n"
    "Without KEY prints every setting, with KEY that one, as JSON Lines {\"key\":...,\"value\":...}.\n"
    "With VALUE stores it (an empty VALUE stores an empty text); --unset removes the key.\n"
    "Exit 0 done, 1 the key is not set or the file cannot be written, 2 bad arguments.\n"
    "The settings file is $XDG_CONFIG_HOME/norvalis/defaults.conf (~/.config by default).\n";

// operands holds KEY and then VALUE; an empty VALUE is kept as an operand, since it means storing
// an empty text.
struct Options {
    std::vector<std::string> operands;
    bool unset = false;
    bool help = false;
    std::string problem;
};

// Collects everything first and judges the combination afterwards, so --unset may stand before or
// after KEY.
Options parse(const std::vector<std::string>& args)
{
    Options options;
    bool operandsOnly = false;
    for (const std::string& arg : args) {
        // Only the first "--" is dropped. After it everything is an operand, so "settings KEY --
        // --help" stores the text "--help", and a second "--" is itself a value.
        if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && (arg == "--help" || arg == "-h"))
            options.help = true;
        else if (!operandsOnly && arg == "--unset")
            options.unset = true;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])))
            options.problem = "unknown option " + arg + " (put -- before a value that begins with -)";
        else
            options.operands.push_back(arg);
    }
    // An unknown option found in the loop keeps its message; the count is complained about only
    // when nothing else was wrong.
    if (options.problem.empty() && options.operands.size() > 2)
        options.problem = "unexpected argument " + options.operands[2];
    // "KEY --unset" or, the same, "KEY '' --unset".
    if (options.unset && options.operands.size() == 2 && options.operands[1].empty())
        options.operands.pop_back();
    if (options.problem.empty() && options.unset && options.operands.size() != 1)
        options.problem = "--unset takes one KEY and no VALUE";
    return options;
}

// Passwords stay out of the settings file: it is plain text that backups and dotfile
// repositories copy around.
bool namesAPassword(const std::string& key)
{
    std::string lower = key;
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can have for bytes outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("password") != std::string::npos && key != "mailPasswordFile";
}

std::string line(const UserDefaults& defaults, const std::string& key)
{
    // A missing key would print as an empty text, so callers make sure that the key exists.
    const std::string text = defaults.stringForKey(key).value_or("");
    // A hand-edited file may hold invalid UTF-8; each bad sequence becomes U+FFFD.
    const auto valid = [](const std::string& raw) { return Json::string(StoredJson::validUtf8(raw)); };
    // An integer goes out as a bare JSON number and anything else as a quoted string: a stored
    // integer 587 prints as "value":587, the text 587 as "value":"587".
    const std::string value = defaults.holdsInteger(key) ? text : valid(text);
    return "{\"key\":" + valid(key) + ",\"value\":" + value + "}";
}

// Keeps an integer an integer when the new value is one too, so "0" stays the number it was;
// anything else is stored as a text (a login "007" keeps its zeros).
void store(UserDefaults& defaults, const std::string& key, const std::string& value)
{
    // Both conditions are needed. Where an integer is held, "1" is stored as an integer and "abc"
    // turns the setting into a text; where a text or nothing is held, "1" is stored as a text.
    const std::optional<std::int64_t> number = NumberText::whole<std::int64_t>(value);
    if (defaults.holdsInteger(key) && number)
        defaults.setInteger(*number, key);
    else
        defaults.setString(value, key);
}

int fail(const std::string& problem, int code)
{
    std::fprintf(stderr, "norvalis-cli settings: %s\n", problem.c_str());
    // The usage follows only bad arguments; after a failed write or an unset key it would hide the
    // real message.
    if (code == kExitUsage)
        std::fputs(kUsage, stderr);
    return code;
}

int change(UserDefaults& defaults, const Options& options)
{
    // runSettings calls this only with --unset, where parse has insisted on exactly one operand,
    // or with two operands, so KEY is there, and VALUE too when storing.
    const std::string& key = options.operands[0];
    if (key.empty() || key.find_first_of("\n\r") != std::string::npos)
        return fail("a KEY must be non-empty and on one line", kExitUsage);
    // Removal comes before the password check, so a password that is already in the file can still
    // be taken out.
    if (options.unset) {
        defaults.removeObjectForKey(key);
    } else {
        if (namesAPassword(key))
            return fail("passwords are not kept in the settings; set $NORVALIS_SMTP_PASSWORD or name a file "
                        "readable only by you with mailPasswordFile",
                        kExitUsage);
        // Checked before anything is stored, so a refused server leaves the previous setting in
        // place.
        if (key == "mailServer")
            if (const std::string problem = MailAccount::serverProblem(options.operands[1]); !problem.empty())
                return fail("mailServer: " + problem, kExitUsage);
        store(defaults, key, options.operands[1]);
    }
    // Reached after a removal as well as a store; the command reports success only once the
    // settings have been written.
    if (!defaults.synchronize())
        return fail("cannot write " + defaults.file().string(), kExitFailure);
    return kExitOk;
}

int runSettings(const std::vector<std::string>& args)
{
    const Options options = parse(args);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (!options.problem.empty())
        return fail(options.problem, kExitUsage);
    // Fetched only after help and bad arguments are dealt with, so those paths do not touch the
    // settings.
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (options.unset || options.operands.size() == 2)
        return change(defaults, options);
    if (options.operands.size() == 1) {
        // Tells an unset key from one that holds an empty text; line() would print both alike.
        if (!defaults.stringForKey(options.operands[0]))
            return fail(options.operands[0] + " is not set", kExitFailure);
        std::printf("%s\n", line(defaults, options.operands[0]).c_str());
        return kExitOk;
    }
    for (const std::string& key : defaults.keys())
        std::printf("%s\n", line(defaults, key).c_str());
    return kExitOk;
}

[[maybe_unused]] const bool registered =
    CliCommand::add({"settings", "print or change the settings (JSON Lines)", &runSettings});

} // namespace

} // namespace norvalis::cli
