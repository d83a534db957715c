#pragma once

#include "team/LocalRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

class ServiceDao;

// The saved records of the local database as the team database receives them, and the global
// ids of the records deleted since they got one.
class LocalRecords {
public:
    std::vector<LocalRecord> records;
    std::vector<std::string> deletedIds;

    // Reads every saved record. With `assignIds`, a record saved without a global id (by an
    // older version) gets one now; without it (a read-only database) such a record is read with
    // an empty id. False with the cause in `problem` when the database cannot be read.
    static bool read(ServiceDao& dao, bool assignIds, LocalRecords& out, std::string& problem);
    static std::string contentHash(const LocalRecord& record);
    // The verdict stored with a capture. Verdicts are not kept in the local database yet; once a
    // table holds them, this hook reads it and every record pushes its verdicts as a change.
    static std::optional<std::string> storedVerdict(ServiceDao& dao, std::int64_t dataId);
};

} // namespace norvalis
