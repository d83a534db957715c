/*
 * Chooses the documents folder and creates it on demand. The choice is made anew on each call, so
 * an override applies from the next call on; set it before the first path(), or the default folder
 * may already have been created.
 */
#include "platform/DocumentsFolder.h"

#include "platform/Log.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>

namespace norvalis {

namespace {
std::filesystem::path& overridePath()
{
    // Built on first use, so it is ready even if called during static initialisation.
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
    // Without HOME the path is relative and follows the working directory.
    return std::filesystem::path(home && *home ? home : ".") / "Documents" / "Norvalis";
}
// Creates the folder and its missing parents readable by their owner only, whatever the umask:
// the database holds clients' names and addresses. Folders that exist keep their mode.
bool createPrivate(const std::filesystem::path& folder, std::error_code& error)
{
    // mkdir makes one level, so parents come first: for /a/b/c with only /a present, b is made,
    // then c.
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !std::filesystem::is_directory(parent, error)
        && !createPrivate(parent, error))
        return false;
    error.clear();
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700);
        return true;
    }
    // Saved because is_directory() may change errno.
    const int cause = errno;
    // Another process may have created the folder since the check, which counts as success.
    if (cause == EEXIST && std::filesystem::is_directory(folder, error))
        return true;
    error = std::error_code(cause == EEXIST ? ENOTDIR : cause, std::generic_category());
    return false;
}
} // namespace

std::filesystem::path DocumentsFolder::path()
{
    std::filesystem::path folder = chosenPath();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) && !createPrivate(folder, error))
        Log::line("cannot create documents folder " + folder.string() + ": " + error.message());
    return folder;
}

std::filesystem::path DocumentsFolder::location()
{
    return chosenPath();
}

void DocumentsFolder::setOverride(const std::filesystem::path& folder)
{
    overridePath() = folder;
}

} // namespace norvalis
