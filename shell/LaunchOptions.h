#pragma once

#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

namespace norvalis {

// The setting of the accessories a launch without --accessory uses (URIs separated by blanks),
// and what it uses when that is unset or blank: a paired Bluetooth tester.
inline constexpr const char* kAccessoryKey = "accessory";
inline constexpr const char* kPlainAccessory = "bluez";

// The application's command line: --accessory URI (repeatable), --documents DIR, --screen WxH,
// --scale F, --help, --version.
struct LaunchOptions {
    std::vector<std::string> accessories;
    std::optional<std::string> documents;
    std::optional<QSizeF> screen;
    std::optional<double> scale;
    bool help = false;
    bool version = false;

    // The options of argv[1..]; nullopt, with `error` saying why, for an unknown or incomplete
    // option or a value out of bounds.
    static std::optional<LaunchOptions> parse(const std::vector<std::string>& arguments, std::string* error = nullptr);
    // The URIs of the setting's value, or kPlainAccessory when it holds none.
    static std::vector<std::string> plainAccessories(const std::optional<std::string>& setting);
    static const char* usage();
};

} // namespace norvalis
