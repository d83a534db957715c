#include "shell/LaunchOptions.h"

namespace norvalis {

std::optional<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& arguments, std::string& error)
{
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        if (option != "--accessory" && option != "--documents" && option != "--screen") {
            error = "unknown option '" + option + "'";
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (option == "--accessory")
            options.accessories.push_back(value);
        else if (option == "--documents")
            options.documents = value;
        else
            options.screen = value;
    }
    return options;
}

const char* LaunchOptions::usage()
{
    return "Usage: norvalis [--accessory URI]... [--documents DIR] [--screen WxH]\n"
           "   or: norvalis --help | --version\n"
           "  --accessory URI  a tester: sim[:SCENARIO], serial:PATH[@BAUD], tcp:HOST:PORT, replay:FILE[@RATE]\n"
           "  --documents DIR  folder of the database and the exports (default ~/Documents/Norvalis)\n"
           "  --screen WxH     window size in points (default 320x568)\n"
           "  --help           this text\n"
           "  --version        the version and the commit it was built from\n";
}

} // namespace norvalis
