#pragma once

#include <optional>
#include <string>

namespace norvalis {

class TeamConnection;

// The team database's schema "norvalis": records and measurements with every stored text, the
// kept frame, the stored verdict and comments, each record under its global id with the device
// and the role that pushed it, when it was pushed, changed and withdrawn. Every role of the
// group "norvalis_team" reads every row; row-level security lets a role insert and change only
// the rows it pushed, and no one delete any.
class TeamSchema {
public:
    static constexpr int kVersion = 1;
    static constexpr const char* kTeamRole = "norvalis_team";

    // Creates the schema, or migrates an older version of it, in one transaction; a schema of
    // this version is left as it is. False with the server's reason in `problem`.
    // `from` receives the version found (0: none).
    static bool init(TeamConnection& connection, int& from, std::string* problem = nullptr);
    // The version the server holds (0: none), or nothing when it cannot be read.
    static std::optional<int> version(TeamConnection& connection, std::string* problem = nullptr);
    // Whether pushing and reading may go on: the schema is there and of this version.
    static bool ready(TeamConnection& connection, std::string* problem = nullptr);
};

} // namespace norvalis
