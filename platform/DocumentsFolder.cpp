#include "platform/DocumentsFolder.h"

#include "platform/Log.h"

#include <cstdlib>
#include <system_error>

namespace norvalis {

namespace {
std::filesystem::path& overridePath()
{
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path chosenPath()
{
    if (!overridePath().empty())
        return overridePath();
    if (const char* env = std::getenv("NORVALIS_DOCUMENTS"); env && *env)
        return env;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "Documents" / "Norvalis";
}
} // namespace

std::filesystem::path DocumentsFolder::path()
{
    std::filesystem::path folder = chosenPath();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error)
            Log::line("cannot create documents folder " + folder.string() + ": " + error.message());
    }
    return folder;
}

void DocumentsFolder::setOverride(const std::filesystem::path& folder)
{
    overridePath() = folder;
}

} // namespace norvalis
