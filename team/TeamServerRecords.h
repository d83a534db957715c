#pragma once

#include "team/LocalRecord.h"

#include <functional>
#include <optional>
#include <string>

namespace norvalis {

class TeamConnection;

// The team's records as the server holds them: listed newest first, and one record read whole
// (with its measurements, frames and verdicts) for its report and exports.
class TeamServerRecords {
public:
    struct Listed {
        std::string globalId;
        RecordData record; // its recordId is the id it had on the device it came from
        std::string device;
        std::string pushedBy;
        // UTC, "yyyy-MM-ddTHH:mm:ssZ"; withdrawn is empty while the record stands.
        std::string pushed;
        std::string changed;
        std::string withdrawn;
    };

    // Every record (withdrawn ones too), newest first; with a search text, those whose project,
    // company, address or operator holds it (case-insensitive). False with the server's
    // reason in the connection's problem().
    static bool list(TeamConnection& connection, const std::string& search,
                     const std::function<void(const Listed&)>& row);
    // The record under the global id; nothing when the server has none (problem() is then
    // empty) or the read failed (the reason in problem()).
    static std::optional<LocalRecord> fetch(TeamConnection& connection, const std::string& globalId);
};

} // namespace norvalis
