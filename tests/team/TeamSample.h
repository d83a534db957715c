#pragma once

#include <filesystem>
#include <string>

namespace norvalis::test {

// Local databases for the team tests: saved records of measurements whose texts hold what
// escaping gets wrong (quotes, a backslash, a tab, a line feed, percent, non-ASCII), each
// capture with its frame.
class TeamSample {
public:
    // Saves `records` records of `measures` measurements each into the database `file`;
    // `tag` tells databases apart.
    static void fill(const std::filesystem::path& file, int records, int measures, const std::string& tag = "A");
};

} // namespace norvalis::test
