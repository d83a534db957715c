#pragma once

#include "team/LocalRecord.h"

#include <filesystem>
#include <string>

namespace norvalis {

// A record read from the team database written as a local database of its own, with the ids
// it had on its device, so every report and export of a local record can be made of it.
class LocalCopy {
public:
    // Creates `file` (which must not exist) holding only `record`; false with the cause.
    static bool write(const LocalRecord& record, const std::filesystem::path& file, std::string* problem = nullptr);
};

} // namespace norvalis
