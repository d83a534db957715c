#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace norvalis {

// The testers a user could connect, for a listing (norvalis-cli testers, a settings screen):
// every BlueZ device with the serial port profile and every serial port under the by-id folder.
// Widget-free; the BlueZ part is one blocking call on the system bus.
class TesterList {
public:
    enum class Kind { Bluetooth, Serial };

    struct Tester {
        Kind kind = Kind::Serial;
        std::string name;     // the device alias, or the serial port's by-id name
        std::string uri;      // the --accessory URI (and `accessory` setting) that reaches it
        std::string address;  // Bluetooth: the device address
        bool paired = false;  // Bluetooth
        bool connected = false;
        std::string path;     // serial: the by-id link
        std::string device;   // serial: the device node it points to
    };

    static constexpr const char* kSerialFolder = "/dev/serial/by-id";

    // The Bluetooth testers, then the serial ports. `bluetoothProblem` says why Bluetooth
    // devices could not be listed (or why they cannot connect now), else it is left empty.
    static std::vector<Tester> list(const std::filesystem::path& serialFolder, std::string* bluetoothProblem = nullptr);
    static std::vector<Tester> bluetooth(std::string* problem = nullptr);
    // The entries of the folder that lead to a device, by name; a missing folder has none.
    static std::vector<Tester> serialPorts(const std::filesystem::path& folder);
};

} // namespace norvalis
