#pragma once

#include <string>

namespace norvalis {

// What a team database was last sent of one record: a row of the table teampushed. A record
// whose content digest differs from the one sent (or that has none) is waiting to be pushed.
struct TeamPushed {
    // The server it went to (host, port and database of the connection, never a password).
    std::string server;
    std::string globalId;
    // The digest of the record's content as sent; empty once it was sent withdrawn.
    std::string contentHash;
    // When it was sent, UTC, "yyyy-MM-ddTHH:mm:ssZ".
    std::string pushedAt;
    bool withdrawn = false;

    bool operator==(const TeamPushed&) const = default;
};

} // namespace norvalis
