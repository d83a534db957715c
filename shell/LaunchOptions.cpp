/*
 * Turns the command line into a LaunchOptions, or into one error message at the first argument it
 * refuses. parse() fills in only what was given: defaults are left to the caller, who can tell an
 * absent option by its empty field. plainAccessories() supplies the accessories for a launch that
 * names none.
 */
#include "shell/LaunchOptions.h"

#include "shell/ScreenBounds.h"
#include "shell/WindowScale.h"

#include <sstream>

namespace norvalis {

std::optional<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& arguments, std::string* error)
{
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            // Parsing goes on after --help and --version, so an unknown option behind them is
            // still refused.
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        // Checked before a value is taken, so that the message names the option itself.
        if (option != "--accessory" && option != "--documents" && option != "--screen" && option != "--scale") {
            if (error)
                *error = "unknown option '" + option + "'";
            return std::nullopt;
        }
        const bool hasValue = i + 1 < arguments.size();
        // Takes the next argument whatever it looks like: "--documents --help" names a folder
        // "--help". With nothing left the value is empty, and hasValue keeps that apart from an
        // empty argument.
        const std::string value = hasValue ? arguments[++i] : std::string();
        if (option == "--screen")
            options.screen = ScreenBounds::parse(value);
        else if (option == "--scale")
            options.scale = WindowScale::parse(value);
        // A size or a factor is refused with one message, whatever is wrong with it.
        if ((option == "--screen" && !options.screen) || (option == "--scale" && !options.scale)) {
            if (error)
                *error = option == "--screen" ? ScreenBounds::kRefusal : WindowScale::kRefusal;
            return std::nullopt;
        }
        // Comes after the size and factor check, so a --screen or --scale whose missing value is
        // refused there gets that message instead of this one.
        if (!hasValue) {
            if (error)
                *error = option + " needs a value";
            return std::nullopt;
        }
        // Accessories add up in the order given. For the other options the last one wins.
        if (option == "--accessory")
            options.accessories.push_back(value);
        else if (option == "--documents")
            options.documents = value;
    }
    return options;
}

std::vector<std::string> LaunchOptions::plainAccessories(const std::optional<std::string>& setting)
{
    std::vector<std::string> uris;
    // Extraction skips any run of white space, so "sim  bluez" gives two URIs and a blank value
    // none, the same as an unset one.
    std::istringstream words(setting.value_or(""));
    for (std::string uri; words >> uri;)
        uris.push_back(uri);
    if (uris.empty())
        uris.push_back(kPlainAccessory);
    return uris;
}

const char* LaunchOptions::usage()
{
    // The defaults are written out by hand here, so a change of kPlainAccessory has to be repeated
    // in this text.
    return "Usage: norvalis [--accessory URI]... [--documents DIR] [--screen WxH] [--scale F]\n"
           "   or: norvalis --help | --version\n"
           "  --accessory URI  a tester: bluez[:ADDRESS], sim[:SCENARIO], serial:PATH[@BAUD], tcp:HOST:PORT,\n"
           "                   replay:FILE[@RATE] (default: the setting \"accessory\", else bluez)\n"
           "  --documents DIR  folder of the database and the exports (default ~/Documents/Norvalis)\n"
           "  --screen WxH     window size in points, 240-1024 x 320-1366 (default 320x568, or 320x480\n"
           "                   where 320x568 would be drawn less than 1.25 times larger)\n"
           "  --scale F        draw the window F times larger, 0.5-4 (default: the setting \"scale\", else\n"
           "                   the largest eighth step that fits 85 % of the screen's height, at least 1)\n"
           "  --help           this text\n"
           "  --version        the version and the commit it was built from\n";
}

} // namespace norvalis
