#pragma once

#include <filesystem>

namespace norvalis {

// Where the database, CSV and PDF files live: --documents DIR, else $NORVALIS_DOCUMENTS,
// else ~/Documents/Norvalis. Created when missing.
class DocumentsFolder {
public:
    // The folder to use; creates it when missing (a failure is logged, the path still returned).
    static std::filesystem::path path();
    // Set by --documents; an empty path clears it.
    static void setOverride(const std::filesystem::path& folder);
};

} // namespace norvalis
