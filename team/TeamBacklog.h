#pragma once

#include "storage/TeamPushed.h"
#include "team/LocalRecords.h"

#include <cstddef>
#include <string>
#include <vector>

namespace norvalis {

// What one team database is still to receive of the local records: records it never got or got
// in another form (a comment edited since), and the deletions it has not been told of. Known
// from what was recorded as sent, so it needs no connection.
class TeamBacklog {
public:
    std::vector<const LocalRecord*> records;
    std::vector<std::string> withdrawals;
    // When the server last received something, UTC ("yyyy-MM-ddTHH:mm:ssZ"); empty if never.
    std::string lastPush;

    static TeamBacklog of(const LocalRecords& local, const std::vector<TeamPushed>& sent);
    std::size_t waiting() const { return records.size() + withdrawals.size(); }
};

} // namespace norvalis
