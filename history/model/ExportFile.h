#pragma once

#include <filesystem>
#include <string>

namespace norvalis {

// Writes an export file whole or not at all: the bytes go to a temporary file in the same
// folder, which is flushed to disk, closed and then renamed over `path`. A failure leaves no
// file under `path` (an earlier file there stays as it was) and no temporary file behind.
class ExportFile {
public:
    // True when the whole file was written and renamed; otherwise false with the cause in `error`.
    static bool write(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);
};

} // namespace norvalis
