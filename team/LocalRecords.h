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
    static bool read(ServiceDao& dao, bool assignIds, LocalRecords& out, std::string* problem = nullptr);
    static std::string contentHash(const LocalRecord& record);
    // A stored verdict as the team database keeps it (a JSON object of its texts), and back.
    static std::string verdictText(const CaptureVerdict& verdict);
    static std::optional<CaptureVerdict> verdictOf(const std::string& text, std::int64_t dataId);
};

} // namespace norvalis
