#include "platform/UserDefaults.h"

#include "frame/NumberText.h"

#include "platform/Log.h"
#include "platform/FileLock.h"
#include "platform/WholeFile.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace norvalis {

namespace {

// Another writer holds the lock for the few milliseconds of one write.
constexpr std::chrono::milliseconds kLockWait{2000};

std::unique_ptr<UserDefaults>& standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

// A key is kept on one "key=value" line, so it cannot hold a line break.
bool storableKey(const std::string& key)
{
    if (key.empty() || key.find('\n') != std::string::npos) {
        Log::line("user defaults: key \"" + key + "\" cannot be stored (empty or with a line break)");
        return false;
    }
    return true;
}

// Out of range counts as bad, too.
std::optional<std::int64_t> wholeDecimal(std::string_view text)
{
    return NumberText::whole<std::int64_t>(text);
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + '"';
}

// The text of a whole quoted field as quoted() writes it; nothing when the field is not one.
std::optional<std::string> unquoted(std::string_view field)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        char c = field[i];
        if (c == '"')
            return std::nullopt;
        if (c == '\\') {
            if (i + 2 >= field.size())
                return std::nullopt;
            const char escaped = field[++i];
            if (escaped == 'n')
                c = '\n';
            else if (escaped == 'r')
                c = '\r';
            else if (escaped == '\\' || escaped == '"')
                c = escaped;
            else
                return std::nullopt;
        }
        text += c;
    }
    return text;
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults()
{
    if (!standardStore())
        standardStore() = std::make_unique<UserDefaults>(defaultFile());
    return *standardStore();
}

UserDefaults& UserDefaults::resetStandardUserDefaults(const std::filesystem::path& file)
{
    standardStore() = std::make_unique<UserDefaults>(file);
    return *standardStore();
}

UserDefaults& UserDefaults::resetStandardUserDefaultsInMemory()
{
    return resetStandardUserDefaults({});
}

std::filesystem::path UserDefaults::defaultFile()
{
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = ".config";
    return base / "norvalis" / "defaults.conf";
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)), folder_(file_.has_parent_path() ? file_.parent_path() : ".")
{
    load();
}

UserDefaults::FileStamp UserDefaults::stampOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, true};
}

void UserDefaults::load()
{
    if (file_.empty())
        return; // in memory only
    loaded_ = stampOf(file_);
    values_.clear();
    readFile();
    // What this store changed and has not written yet stays as it was set.
    for (const auto& [key, value] : pending_) {
        if (value)
            values_[key] = *value;
        else
            values_.erase(key);
    }
    ++revision_;
}

void UserDefaults::readFile()
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file_, error);
    if (!std::filesystem::exists(status))
        return; // nothing stored yet
    if (!std::filesystem::is_regular_file(status)) {
        // A FIFO would block start-up, a device could be endless.
        Log::line("user defaults: ignoring " + file_.string() + ": not a regular file");
        return;
    }
    std::ifstream in(file_);
    if (!in)
        return;
    std::string line;
    std::size_t lineNumber = 0;
    std::size_t badLines = 0;
    std::size_t firstBad = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!parseLine(line)) {
            firstBad = badLines++ == 0 ? lineNumber : firstBad;
        }
    }
    // One line for all of them: the file may be anything, of any size.
    if (badLines > 0)
        Log::line("user defaults: skipped " + std::to_string(badLines) + " bad line" + (badLines == 1 ? "" : "s")
                  + " in " + file_.string() + " (the first is line " + std::to_string(firstBad) + ")");
}

bool UserDefaults::refresh()
{
    if (file_.empty())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // The watch is asked first: it empties its queue on every call.
    if (!folder_.changed() && now < nextLook_)
        return false;
    nextLook_ = now + kLookAnyway;
    return reloadIfChanged();
}

bool UserDefaults::reloadIfChanged()
{
    if (stampOf(file_) == loaded_)
        return false;
    load();
    return true;
}

// "key=\"text\"" (see quoted()) or "key=value" with a whole decimal value in range; false for
// anything else. A key may itself hold '=' or '"': the first split whose right side is a whole
// quoted text makes a text; otherwise the last '=' splits off an integer.
bool UserDefaults::parseLine(const std::string& line)
{
    for (std::size_t at = line.find("=\"", 1); at != std::string::npos; at = line.find("=\"", at + 1)) {
        if (auto text = unquoted(std::string_view(line).substr(at + 1))) {
            values_[line.substr(0, at)] = std::move(*text);
            return true;
        }
    }
    const std::size_t equals = line.rfind('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    const std::optional<std::int64_t> value = wholeDecimal(std::string_view(line).substr(equals + 1));
    if (!value)
        return false;
    values_[line.substr(0, equals)] = *value;
    return true;
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    return integerForKey(key) != 0;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return 0;
    if (const auto* number = std::get_if<std::int64_t>(&found->second))
        return *number;
    return wholeDecimal(std::get<std::string>(found->second)).value_or(0);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    if (const auto* number = std::get_if<std::int64_t>(&found->second))
        return std::to_string(*number);
    return std::get<std::string>(found->second);
}

bool UserDefaults::holdsInteger(const std::string& key) const
{
    const auto found = values_.find(key);
    return found != values_.end() && std::holds_alternative<std::int64_t>(found->second);
}

std::vector<std::string> UserDefaults::keys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : values_)
        keys.push_back(entry.first);
    return keys;
}

void UserDefaults::setBool(bool value, const std::string& key)
{
    setInteger(value ? 1 : 0, key);
}

void UserDefaults::setInteger(std::int64_t value, const std::string& key)
{
    if (storableKey(key))
        change(key, value);
}

void UserDefaults::setString(const std::string& value, const std::string& key)
{
    if (storableKey(key))
        change(key, value);
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    change(key, std::nullopt);
}

void UserDefaults::change(const std::string& key, std::optional<Value> value)
{
    if (value)
        values_[key] = *value;
    else
        values_.erase(key);
    pending_[key] = std::move(value);
    ++revision_;
}

// Under the lock, the file as it stands now takes this store's changes and nothing else, so
// keys that another program wrote since this store read the file are kept.
bool UserDefaults::synchronize()
{
    if (file_.empty())
        return true; // in memory only
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) {
        Log::line("user defaults: cannot create " + file_.parent_path().string() + ": " + error.message());
        return false;
    }
    const FileLock lock(lockFile(), kLockWait);
    if (!lock.held()) {
        Log::line("user defaults: cannot write " + file_.string() + ": " + lock.lastError());
        return false;
    }
    reloadIfChanged(); // the file as it stands, under the lock
    std::string text;
    for (const auto& [key, value] : values_) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            text += key + '=' + std::to_string(*number) + '\n';
        else
            text += key + '=' + quoted(std::get<std::string>(value)) + '\n';
    }
    if (fileHolds(text)) {
        pending_.clear(); // all of it is stored already
        return true;
    }
    std::string reason;
    // Settings may name the mail account: the file is the user's alone.
    if (!WholeFile::write(file_, text, {0600, true}, &reason)) {
        Log::line("user defaults: cannot write " + file_.string() + ": " + reason);
        return false; // the changes stay pending for the next synchronize
    }
    pending_.clear();
    loaded_ = stampOf(file_);
    return true;
}

// A file that holds these very bytes is not written again: a link state announced once more,
// or a value set to what it was, costs no new file and no sync. Only a regular file is read.
bool UserDefaults::fileHolds(const std::string& text) const
{
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(text.size());
    std::string content(same ? text.size() + 1 : 0, '\0');
    if (same)
        same = ::read(fd, content.data(), content.size()) == static_cast<ssize_t>(text.size())
               && content.compare(0, text.size(), text) == 0;
    ::close(fd);
    return same;
}

std::filesystem::path UserDefaults::lockFile() const
{
    return file_.string() + ".lock";
}

} // namespace norvalis
