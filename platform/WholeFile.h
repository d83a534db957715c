#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace norvalis {

// Writes a file whole or not at all, for every file the application writes. The bytes go to a
// temporary file beside the target; each write, the fsync and the close are checked, and only
// then is the temporary file renamed over the target. On any failure the temporary file is
// removed, an earlier file under the name stays as it was, and the caller gets false with the
// cause. A target that exists and is not a regular file is never renamed over: a FIFO or a
// character device (a pipe, /dev/stdout, /dev/full) is written into directly, anything else is
// refused. A symbolic link to a regular file keeps the link and replaces the file it names.
class WholeFile {
public:
    struct Options {
        // For a new file; a replaced file keeps its own. Masked by the umask.
        mode_t permissions = 0666;
        // False: an existing file under the name is left alone and the write fails (drafts).
        bool replace = true;
    };

    static bool write(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
    static bool write(const std::filesystem::path& path, std::string_view bytes, const Options& options,
                      std::string* error = nullptr);
};

} // namespace norvalis
