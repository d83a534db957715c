#pragma once

#include <filesystem>

namespace norvalis {

// Where the database, CSV and PDF files live: --documents DIR, else $NORVALIS_DOCUMENTS,
// else ~/Documents/Norvalis. Created when missing, readable by its owner only.
class DocumentsFolder {
public:
    // The folder to use; creates it when missing (a failure is logged, the path still returned).
    static std::filesystem::path path();
    // The folder that path() would use, neither created nor checked (for tools that only read).
    static std::filesystem::path location();
    // Set by --documents; an empty path clears it.
    static void setOverride(const std::filesystem::path& folder);
};

} // namespace norvalis
