#include "team/LocalRecords.h"

#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"

#include <QCryptographicHash>

#include <initializer_list>
#include <map>
#include <string_view>

namespace norvalis {

namespace {

// Length-prefixed, so no two different contents give the same bytes.
void feed(QCryptographicHash& hash, std::string_view text)
{
    const std::string length = std::to_string(text.size()) + ":";
    hash.addData(QByteArrayView(length.data(), static_cast<qsizetype>(length.size())));
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

void feed(QCryptographicHash& hash, std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        feed(hash, text);
}

void feedOptional(QCryptographicHash& hash, const std::optional<std::string>& text)
{
    feed(hash, std::string_view(text ? "1" : "0"));
    if (text)
        feed(hash, std::string_view(*text));
}

// Global ids for the records that have none, all in one transaction.
bool assignMissing(ServiceDao& dao, std::map<std::int64_t, std::string>& ids, const std::vector<RecordData>& records,
                   std::string& problem)
{
    std::vector<RecordGlobalId> added;
    for (const RecordData& record : records)
        if (!ids.count(record.recordId()))
            added.push_back({record.recordId(), RecordTransactions::newGlobalId()});
    if (added.empty())
        return true;
    bool ok = dao.beginTransaction();
    for (auto id = added.begin(); ok && id != added.end(); ++id)
        ok = dao.addRecordGlobalId(*id);
    if (ok && dao.commit()) {
        for (const RecordGlobalId& id : added)
            ids[id.recordId] = id.globalId;
        return true;
    }
    problem = dao.lastError();
    dao.rollback();
    return false;
}

} // namespace

std::string LocalRecords::contentHash(const LocalRecord& local)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const RecordData& r = local.record;
    feed(hash, {std::to_string(r.recordId()), r.projectName(), r.company(), r.operators(), r.addres(), r.startTime(),
                r.endTime(), r.dates(), std::to_string(r.samples()), r.serial()});
    for (size_t i = 0; i < local.measures.size(); ++i) {
        const MeasureData& m = local.measures[i];
        feed(hash, {std::to_string(m.dataId()), std::to_string(m.recordId()), m.dataName(), m.function(),
                    m.parameters(), m.result(), m.dateTime(), m.comments(), m.recordName()});
        const std::optional<CaptureFrame>& frame = local.frames[i];
        feedOptional(hash, frame ? std::optional<std::string>(frame->frame) : std::nullopt);
        feedOptional(hash, frame ? std::optional<std::string>(frame->receivedAt) : std::nullopt);
        feedOptional(hash, local.verdicts[i]);
    }
    return hash.result().toHex().toStdString();
}

std::optional<std::string> LocalRecords::storedVerdict(ServiceDao&, std::int64_t)
{
    return std::nullopt;
}

bool LocalRecords::read(ServiceDao& dao, bool assignIds, LocalRecords& out, std::string& problem)
{
    out = LocalRecords();
    std::map<std::int64_t, std::string> ids;
    for (const RecordGlobalId& id : dao.findRecordGlobalIds())
        ids[id.recordId] = id.globalId;
    std::vector<RecordData> rows = dao.findRecordForm();
    if (!dao.lastError().empty()) {
        problem = dao.lastError();
        return false;
    }
    if (assignIds && !assignMissing(dao, ids, rows, problem))
        return false;
    std::map<std::int64_t, size_t> byId;
    for (RecordData& row : rows) {
        LocalRecord local;
        const auto id = ids.find(row.recordId());
        if (id != ids.end()) {
            local.globalId = id->second;
            ids.erase(id);
        }
        byId[row.recordId()] = out.records.size();
        local.record = std::move(row);
        out.records.push_back(std::move(local));
    }
    // One pass over every saved measurement, in record order.
    const bool read = dao.forEachSavedMeasure([&](const CapturedMeasure& captured) {
        const auto owner = byId.find(captured.measure.recordId());
        if (owner == byId.end())
            return;
        LocalRecord& local = out.records[owner->second];
        local.measures.push_back(captured.measure);
        local.frames.push_back(captured.frame);
        local.verdicts.push_back(storedVerdict(dao, captured.measure.dataId()));
    });
    if (!read) {
        problem = dao.lastError();
        return false;
    }
    for (LocalRecord& local : out.records)
        local.contentHash = contentHash(local);
    // What is left of the ids belongs to records deleted since.
    for (const auto& [recordId, globalId] : ids)
        out.deletedIds.push_back(globalId);
    return true;
}

} // namespace norvalis
