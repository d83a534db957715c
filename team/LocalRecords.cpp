/*
 * Joins the local database's global ids, record rows and measurements into one list and gives each
 * record a digest of its content. read() drives this: ids come first, then rows, then measurements
 * matched to their rows by record id, and digests last, once the records are complete. Ids that
 * match no row end up in the list of deleted ones. Apart from that, verdictText() and verdictOf()
 * turn a verdict into JSON and back, and must agree on the keys.
 */
#include "team/LocalRecords.h"

#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"
#include "team/Sha256.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string_view>

namespace norvalis {

namespace {

// Length-prefixed, so no two different contents give the same bytes.
void feed(std::string& bytes, std::string_view text)
{
    // "ab" then "c" becomes "2:ab1:c", while "a" then "bc" becomes "1:a2:bc". The buffer fits any
    // 64-bit length, at most 20 digits.
    char length[24];
    const auto end = std::to_chars(length, length + sizeof length, text.size()).ptr;
    bytes.append(length, end);
    bytes.push_back(':');
    bytes.append(text);
}

void feed(std::string& bytes, std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        feed(bytes, text);
}

void feed(std::string& bytes, std::int64_t number)
{
    char digits[24];
    feed(bytes, std::string_view(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)));
}

void feedOptional(std::string& bytes, const std::optional<std::string>& text)
{
    // The flag keeps an absent text apart from an empty one: absent gives "1:0", empty gives
    // "1:10:".
    feed(bytes, std::string_view(text ? "1" : "0"));
    if (text)
        feed(bytes, std::string_view(*text));
}

// Global ids for the records that have none, all in one transaction.
bool assignMissing(ServiceDao& dao, std::map<std::int64_t, std::string>& ids, const std::vector<RecordData>& records,
                   std::string* problem)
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
        // The map learns the new ids only after the commit, so it never holds one that was rolled
        // back.
        for (const RecordGlobalId& id : added)
            ids[id.recordId] = id.globalId;
        return true;
    }
    if (problem)
        *problem = dao.lastError();
    dao.rollback();
    return false;
}

} // namespace

std::string LocalRecords::contentHash(const LocalRecord& local)
{
    // The bytes are gathered first and hashed in one go, which is much quicker than many small
    // updates.
    std::string bytes;
    bytes.reserve(1024 + 1024 * local.measures.size());
    const RecordData& r = local.record;
    feed(bytes, r.recordId());
    // The order of the fields is part of the digest: moving, adding or dropping one changes the
    // digest of every record, and all of them would count as waiting to be pushed.
    feed(bytes, {r.projectName(), r.company(), r.operators(), r.addres(), r.startTime(), r.endTime(), r.dates()});
    feed(bytes, std::int64_t{r.samples()});
    feed(bytes, std::string_view(r.serial()));
    for (size_t i = 0; i < local.measures.size(); ++i) {
        const MeasureData& m = local.measures[i];
        feed(bytes, m.dataId());
        feed(bytes, m.recordId());
        feed(bytes, {m.dataName(), m.function(), m.parameters(), m.result(), m.dateTime(), m.comments(), m.recordName()});
        const std::optional<CaptureFrame>& frame = local.frames[i];
        feedOptional(bytes, frame ? std::optional<std::string>(frame->frame) : std::nullopt);
        feedOptional(bytes, frame ? std::optional<std::string>(frame->receivedAt) : std::nullopt);
        const std::optional<CaptureVerdict>& verdict = local.verdicts[i];
        // One flag covers all seven texts. The verdict's own dataId is not fed; the measurement's
        // already is.
        feed(bytes, std::string_view(verdict ? "1" : "0"));
        if (verdict)
            feed(bytes, {verdict->result, verdict->value, verdict->unit, verdict->limitText, verdict->rule, verdict->note,
                         verdict->settings});
    }
    return Sha256::hex(bytes);
}

std::string LocalRecords::verdictText(const CaptureVerdict& v)
{
    // Written by hand: a push writes thousands of these, and the texts need only JSON's
    // string escapes.
    std::string out = "{";
    for (const auto& [key, value] : {std::pair{"result", &v.result}, {"value", &v.value}, {"unit", &v.unit},
                                     {"limit", &v.limitText}, {"rule", &v.rule}, {"note", &v.note},
                                     {"settings", &v.settings}}) {
        // The opening brace makes the size 1, so the first member gets no comma.
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += key;
        out += "\":\"";
        for (const char c : *value) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out + "}";
}

std::optional<CaptureVerdict> LocalRecords::verdictOf(const std::string& text, std::int64_t dataId)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A key that is missing or holds something other than a string gives an empty text, not a
    // failure.
    auto member = [&object](const char* key) { return object.value(QLatin1String(key)).toString().toStdString(); };
    return CaptureVerdict{dataId,         member("result"), member("value"), member("unit"),
                          member("limit"), member("rule"),   member("note"),  member("settings")};
}

bool LocalRecords::read(ServiceDao& dao, bool assignIds, LocalRecords& out, std::string* problem)
{
    out = LocalRecords();
    std::map<std::int64_t, std::string> ids;
    for (const RecordGlobalId& id : dao.findRecordGlobalIds())
        ids[id.recordId] = id.globalId;
    std::vector<RecordData> rows = dao.findRecordForm();
    // An empty list can also mean a failed read; only the message tells them apart.
    if (!dao.lastError().empty()) {
        if (problem)
            *problem = dao.lastError();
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
            // Removing each matched id leaves just those without a row for the last loop.
            ids.erase(id);
        }
        // Positions are stored because push_back may move the records in memory. The id must be
        // read before the row is moved from.
        byId[row.recordId()] = out.records.size();
        local.record = std::move(row);
        out.records.push_back(std::move(local));
    }
    // One pass over every saved measurement with its frame and verdict, in record order.
    const bool read = dao.forEachSavedMeasure([&](CapturedMeasure&& captured) {
        // The rows were read by an earlier statement, so a measurement may belong to a record that
        // is not in the list; it is skipped.
        const auto owner = byId.find(captured.measure.recordId());
        if (owner == byId.end())
            return;
        LocalRecord& local = out.records[owner->second];
        // The three lists grow together, which keeps index i the same measurement in each, as
        // contentHash() relies on.
        local.measures.push_back(std::move(captured.measure));
        local.frames.push_back(std::move(captured.frame));
        local.verdicts.push_back(std::move(captured.verdict));
    });
    // Rows may have been handed over before the failure, so `out` can hold incomplete records
    // without digests and is not to be used.
    if (!read) {
        if (problem)
            *problem = dao.lastError();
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
