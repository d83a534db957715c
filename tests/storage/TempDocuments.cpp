/*
 * Makes a uniquely named folder and redirects DocumentsFolder to it until destruction. The
 * destructor clears the override instead of restoring an earlier one, so lifetimes must not
 * overlap.
 */
#include "tests/storage/TempDocuments.h"

#include "platform/DocumentsFolder.h"
#include "storage/ServiceDao.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace norvalis::test {

TempDocuments::TempDocuments()
{
    // mkdtemp writes the final name over the six X's in place, so the pattern must be a modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-storage-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    folder_ = pattern;
    DocumentsFolder::setOverride(folder_);
}

TempDocuments::~TempDocuments()
{
    // Cleared first, so the override never names a removed folder.
    DocumentsFolder::setOverride({});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path TempDocuments::database() const
{
    return folder_ / ServiceDao::kFileName;
}

} // namespace norvalis::test
