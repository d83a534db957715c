#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvalis {

// The application's command line: --accessory URI (repeatable), --documents DIR, --screen WxH,
// --help, --version.
struct LaunchOptions {
    std::vector<std::string> accessories;
    std::optional<std::string> documents;
    std::optional<std::string> screen;
    bool help = false;
    bool version = false;

    // The options of argv[1..]; nullopt with `error` set for an unknown or incomplete option.
    static std::optional<LaunchOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* usage();
};

} // namespace norvalis
