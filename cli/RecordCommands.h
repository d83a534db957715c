#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

// The report and export commands, also run on a database other than the documents folder's:
// team report and team export run them on a copy of the server's record.
class RecordCommands {
public:
    static int report(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& database);
    static int exportFile(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& database);
};

} // namespace norvalis::cli
