#pragma once

#include "history/model/RecordReport.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

// The arguments of the commands that read one record's report (report, export): RECORD_ID,
// --documents DIR, flags the command names and, where it takes one, --output FILE.
struct ReportInput {
    std::int64_t recordId = 0;
    std::optional<std::filesystem::path> documents;
    std::optional<std::filesystem::path> output;
    // The database to read instead of the documents folder's (a copy made for one record).
    std::optional<std::filesystem::path> file;
    std::vector<std::string> flags; // the command's flags given, in order
    bool help = false;
    std::string problem; // set when the arguments are wrong

    static ReportInput parse(const std::vector<std::string>& args, const std::vector<std::string>& knownFlags,
                             bool takesOutput);
    // --documents as given (never created), else the documents folder.
    std::filesystem::path folder() const;
    std::filesystem::path database() const;
    // The record's report read through a read-only connection (the file is never created or
    // changed); nothing, with SQLite's message in `error`, when the database cannot be read.
    std::optional<RecordReport> load(std::string* error = nullptr) const;
};

} // namespace norvalis::cli
