/*
 * Groups ServiceDao's single-row writes into whole-record saves and deletes. Both operations open
 * a transaction through begin(), chain their steps on one ok flag so that the first failure skips
 * the rest, and end in finish(), which commits or rolls back. The dao carries the open transaction
 * between these calls, so every successful begin() must reach finish().
 */
#include "storage/RecordTransactions.h"

#include "storage/ServiceDao.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace norvalis {

namespace {

// Commits when `ok`, else (or when the commit fails) rolls back, keeping the cause for the caller.
bool finish(ServiceDao& dao, bool ok, std::string* error)
{
    if (ok && dao.commit())
        return true;
    // Copied before the rollback, because rollback() clears lastError().
    if (error)
        *error = dao.lastError();
    dao.rollback();
    return false;
}

bool begin(ServiceDao& dao, std::string* error)
{
    // BEGIN IMMEDIATE takes the write lock here, so no other connection can write between the
    // steps that follow.
    if (dao.beginTransaction())
        return true;
    if (error)
        *error = dao.lastError();
    return false;
}

} // namespace

std::string RecordTransactions::newGlobalId()
{
    std::uint8_t bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            break;
    }
    // Only where the kernel has no getrandom: the library's own source of randomness.
    for (std::random_device device; filled < sizeof bytes; ++filled)
        bytes[filled] = static_cast<std::uint8_t>(device());
    // For example, 0xab becomes 0x4b here, and 0xff in byte 8 becomes 0xbf.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80); // the RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating NUL.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::int64_t RecordTransactions::saveRecord(ServiceDao& dao, const RecordData& record, const std::vector<MeasureData>& measures,
                                   std::string* error)
{
    if (!begin(dao, error))
        return 0;
    const std::int64_t recordId = dao.addRecordForm(record);
    bool ok = recordId != 0 && dao.addRecordGlobalId({recordId, newGlobalId()});
    // An attach that finds its row already saved returns false, which ends the loop and undoes the
    // record and earlier attachments too.
    for (auto measure = measures.begin(); ok && measure != measures.end(); ++measure)
        ok = dao.attachUnsavedMeasure(record.projectName(), recordId, measure->dataId());
    return finish(dao, ok, error) ? recordId : 0;
}

bool RecordTransactions::deleteRecord(ServiceDao& dao, std::int64_t recordId, std::string* error)
{
    if (!begin(dao, error))
        return false;
    bool ok = dao.DeleteRecordFormData(recordId);
    if (ok) {
        // Read inside the transaction, so a measurement attached meanwhile cannot be left behind.
        const std::vector<MeasureData> measures = dao.findMeasureofId(recordId);
        // An empty list can mean no measurements or a failed read; only lastError() tells them
        // apart.
        ok = dao.lastError().empty();
        // Each call also removes the measurement's frame and verdict, joining the transaction
        // already open.
        for (auto measure = measures.begin(); ok && measure != measures.end(); ++measure)
            ok = dao.DeleteMeasureFormData(measure->dataId());
    }
    return finish(dao, ok, error);
}

} // namespace norvalis
