// The settings file over arbitrary contents: loading never crashes and logs at most one line;
// every line "key=value" with a whole 64-bit decimal value is read as that value (the last one
// for a key) unless a later quoted text took the key, and what is written back reads back the
// same, integers and texts, without a complaint.
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using norvalis::Log;
using norvalis::UserDefaults;

const std::filesystem::path& settingsFile()
{
    static const std::filesystem::path file = [] {
        // tmpfs when there is one: every load writes the file back with an fsync.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string folder = (base / "fuzz_settings-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        return std::filesystem::path(folder) / "defaults.conf";
    }();
    return file;
}

// What a plain reading of the lines gives.
std::map<std::string, std::int64_t> expected(std::string_view text)
{
    std::map<std::string, std::int64_t> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.rfind('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        std::int64_t value = 0;
        const char* first = line.data() + equals + 1;
        const char* last = line.data() + line.size();
        const auto parsed = std::from_chars(first, last, value);
        if (first != last && parsed.ec == std::errc() && parsed.ptr == last)
            values[std::string(line.substr(0, equals))] = value;
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path& file = settingsFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));

    int lines = 0;
    const Log::Sink previous = Log::setSink([&](std::string_view) { ++lines; });
    const std::map<std::string, std::int64_t> values = expected(text);
    {
        UserDefaults defaults(file);
        if (lines > 1)
            __builtin_trap();
        for (const auto& [key, value] : values)
            if (defaults.holdsInteger(key) ? defaults.integerForKey(key) != value : !defaults.stringForKey(key))
                __builtin_trap();
        if (!defaults.synchronize())
            std::abort();
        lines = 0;
        UserDefaults reread(file);
        if (lines != 0 || reread.keys() != defaults.keys())
            __builtin_trap();
        for (const std::string& key : defaults.keys())
            if (reread.holdsInteger(key) != defaults.holdsInteger(key)
                || reread.stringForKey(key) != defaults.stringForKey(key))
                __builtin_trap();
    }
    Log::setSink(previous);
    return 0;
}
