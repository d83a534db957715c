#pragma once

#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvalis {

class ServiceDao;

// The record writes that change several rows, each as one transaction: all of it reaches the
// file or none of it does. On failure the transaction is rolled back and the cause is left in
// the dao's lastError().
class RecordTransactions {
public:
    // Inserts `record` with a new global id and attaches each measurement to it (its recordName
    // becomes the record's projectName, its recordId the new id). Each must still be unsaved
    // when the transaction runs: one that another writer saved since it was read fails the
    // whole save, so no save takes another's measurements. Returns the id the insert gave, 0 on
    // failure.
    static std::int64_t saveRecord(ServiceDao& dao, const RecordData& record, const std::vector<MeasureData>& measures,
                          std::string* error = nullptr);
    // A new random UUID (version 4), lower-case, without braces.
    static std::string newGlobalId();
    // Deletes the record row and every measurement whose recordId is its id.
    static bool deleteRecord(ServiceDao& dao, std::int64_t recordId, std::string* error = nullptr);
};

} // namespace norvalis
