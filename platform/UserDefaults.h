#pragma once

#include "platform/FolderWatch.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace norvalis {

// Small typed values (integers, booleans as 0/1, texts) under keys, persisted to one file under
// $XDG_CONFIG_HOME (default ~/.config), written atomically. Several programs share the file
// (the application, norvalis-cli settings): a store writes only the keys it changed, into the
// file as it stands under a lock they all take, and refresh() takes in what others wrote. A never-written key reads false, 0
// or no text. File lines are "key=123" for integers and "key=\"text\"" for texts (with \\, \"
// and \n escaped), so files written before texts existed read as they always did.
class UserDefaults {
public:
    // The one store of the application, backed by defaultFile().
    static UserDefaults& standardUserDefaults();
    // Replaces the standard store by one backed by `file` (tests keep their values apart).
    static UserDefaults& resetStandardUserDefaults(const std::filesystem::path& file);
    // Replaces the standard store by one that lives in memory only: it reads no file and its
    // synchronize writes none (tools that must leave the application's settings alone).
    static UserDefaults& resetStandardUserDefaultsInMemory();

    // Loads the values stored in the file (an empty path: none; a missing file is an empty store; one that is not a
    // regular file is ignored, and bad lines are skipped, each with one log line).
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    // The text under the key; an integer reads as its decimal text, a missing key as no text.
    // An integer read of a text gives the text's value when it is a whole decimal, else 0.
    std::optional<std::string> stringForKey(const std::string& key) const;
    void setString(const std::string& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Whether the key holds an integer (false for texts and missing keys).
    bool holdsInteger(const std::string& key) const;
    // Every stored key, sorted.
    std::vector<std::string> keys() const;
    // Writes the keys this store changed through to the file as it stands now (others' keys
    // stay), under the shared lock, and reads the file's other values back; false (and a log
    // line) when that failed, and the changes wait for the next synchronize. A file that would
    // come out byte for byte as it is stays untouched.
    bool synchronize();
    // Reads the file again when another program replaced it since this store last read it
    // (changes not yet synchronized stay); true when it did. Cheap enough for every reading: it
    // looks at the file only when its folder's watch saw a change there, and anyway every
    // kLookAnyway (for what a watch cannot see: a link's target, a network file system).
    bool refresh();
    static constexpr std::chrono::milliseconds kLookAnyway{250};
    // Counts the changes of the values, made here or read from the file, so a user of a value
    // can tell cheaply whether to look again.
    std::uint64_t revision() const { return revision_; }

    const std::filesystem::path& file() const { return file_; }
    // $XDG_CONFIG_HOME/norvalis/defaults.conf, with ~/.config when the variable is unset or
    // not an absolute path.
    static std::filesystem::path defaultFile();

private:
    using Value = std::variant<std::int64_t, std::string>;
    // Which file was read: a replaced file has a new inode, a rewritten one a new time or size.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t seconds = 0;
        long nanoseconds = 0;
        bool exists = false;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const std::filesystem::path& file);

    void load();
    // Reads the file again when its stamp is not the one last read; true when it did.
    bool reloadIfChanged();
    void readFile();
    bool parseLine(const std::string& line);
    void change(const std::string& key, std::optional<Value> value);
    bool fileHolds(const std::string& text) const;
    std::filesystem::path lockFile() const;

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    // Keys set (a value) or removed (none) here and not yet written.
    std::map<std::string, std::optional<Value>> pending_;
    FileStamp loaded_;
    FolderWatch folder_;
    std::chrono::steady_clock::time_point nextLook_;
    std::uint64_t revision_ = 0;
};

} // namespace norvalis
