#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace norvalis {

// Small typed values under keys, persisted to one file under $XDG_CONFIG_HOME (default
// ~/.config), written atomically. A never-written key reads false or 0.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    // Writes the values through to the file; false (and a log line) when that failed.
    bool synchronize();

    // The file behind the standard defaults; tests point it elsewhere and reload.
    static std::filesystem::path defaultFile();
    explicit UserDefaults(std::filesystem::path file);

private:
    std::filesystem::path file_;
    std::map<std::string, std::int64_t> values_;
};

} // namespace norvalis
