/*
 * Sends the local records and deletions a team server still lacks, and writes down locally what it
 * accepted. The backlog is worked out first, without a connection; records then go in batches, one
 * transaction each, followed by the deletions. Rows are copied into temporary staging tables, and
 * SQL on the server decides what is new, changed or the same. Once a transaction has committed,
 * its items are reported and queued for the local ledger, from which the next backlog is worked
 * out. Staging text and ledger writes run on other threads, while the connection stays with the
 * calling thread.
 */
#include "team/TeamPush.h"

#include "platform/Log.h"
#include "storage/ServiceDao.h"
#include "team/LocalRecords.h"
#include "team/TeamBacklog.h"
#include "team/TeamConnection.h"
#include "team/TeamSchema.h"
#include "team/TeamUri.h"

#include <QDateTime>

#include <unistd.h>

#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>

namespace norvalis {

namespace {

// Staging tables of this connection only; each transaction's rows go with its commit.
constexpr const char* kCreateStaging = R"sql(
CREATE TEMP TABLE IF NOT EXISTS push_records (global_id uuid, local_id bigint, device text, project_name text,
  company text, operators text, addres text, start_time text, end_time text, dates text, samples integer,
  serial text, content_hash text) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE IF NOT EXISTS push_measurements (global_id uuid, data_id bigint, record_id bigint, data_name text,
  function text, parameters text, result text, date_time text, comments text, record_name text, frame text,
  received_at text, verdict text) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE IF NOT EXISTS push_withdrawn (global_id uuid) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE IF NOT EXISTS push_sent (global_id uuid, fresh boolean) ON COMMIT DELETE ROWS;
)sql";

// No columns are named here or in the next two, so the row builders below must write their fields
// in the order of the staging tables' columns.
constexpr const char* kCopyRecords = "COPY pg_temp.push_records FROM STDIN";
constexpr const char* kCopyMeasurements = "COPY pg_temp.push_measurements FROM STDIN";
constexpr const char* kCopyWithdrawn = "COPY pg_temp.push_withdrawn FROM STDIN";

// A record the server holds with the same digest is left alone; the ones inserted (fresh) or
// changed are noted in push_sent and returned.
constexpr const char* kUpsertRecords = R"sql(
WITH sent AS (
INSERT INTO norvalis.records AS r (global_id, local_id, device, project_name, company, operators, addres,
  start_time, end_time, dates, samples, serial, content_hash)
SELECT global_id, local_id, device, project_name, company, operators, addres, start_time, end_time, dates,
  samples, serial, content_hash FROM pg_temp.push_records
ON CONFLICT (global_id) DO UPDATE SET local_id = EXCLUDED.local_id, device = EXCLUDED.device,
  project_name = EXCLUDED.project_name, company = EXCLUDED.company, operators = EXCLUDED.operators,
  addres = EXCLUDED.addres, start_time = EXCLUDED.start_time, end_time = EXCLUDED.end_time,
  dates = EXCLUDED.dates, samples = EXCLUDED.samples, serial = EXCLUDED.serial,
  content_hash = EXCLUDED.content_hash, changed = now()
WHERE r.content_hash IS DISTINCT FROM EXCLUDED.content_hash
RETURNING r.global_id, r.xmax = 0 AS fresh)
INSERT INTO pg_temp.push_sent SELECT global_id, fresh FROM sent RETURNING global_id::text, fresh
)sql";

// A record new to the server has no measurements there yet (they go in only with their record,
// which this transaction holds locked): a plain insert, much cheaper than an upsert.
constexpr const char* kInsertFreshMeasurements = R"sql(
INSERT INTO norvalis.measurements (global_id, data_id, record_id, data_name, function, parameters, result,
  date_time, comments, record_name, frame, received_at, verdict)
SELECT global_id, data_id, record_id, data_name, function, parameters, result, date_time, comments, record_name,
  frame, received_at, verdict FROM pg_temp.push_measurements
WHERE global_id IN (SELECT global_id FROM pg_temp.push_sent WHERE fresh)
)sql";

// The measurements of a changed record: what is new goes in, what differs is changed. Those of a
// record the server holds unchanged are left alone.
constexpr const char* kUpsertMeasurements = R"sql(
INSERT INTO norvalis.measurements AS m (global_id, data_id, record_id, data_name, function, parameters, result,
  date_time, comments, record_name, frame, received_at, verdict)
SELECT global_id, data_id, record_id, data_name, function, parameters, result, date_time, comments, record_name,
  frame, received_at, verdict FROM pg_temp.push_measurements
WHERE global_id IN (SELECT global_id FROM pg_temp.push_sent WHERE NOT fresh)
ON CONFLICT (global_id, data_id) DO UPDATE SET record_id = EXCLUDED.record_id, data_name = EXCLUDED.data_name,
  function = EXCLUDED.function, parameters = EXCLUDED.parameters, result = EXCLUDED.result,
  date_time = EXCLUDED.date_time, comments = EXCLUDED.comments, record_name = EXCLUDED.record_name,
  frame = EXCLUDED.frame, received_at = EXCLUDED.received_at, verdict = EXCLUDED.verdict, changed = now()
WHERE (m.record_id, m.data_name, m.function, m.parameters, m.result, m.date_time, m.comments, m.record_name,
       m.frame, m.received_at, m.verdict)
  IS DISTINCT FROM (EXCLUDED.record_id, EXCLUDED.data_name, EXCLUDED.function, EXCLUDED.parameters,
       EXCLUDED.result, EXCLUDED.date_time, EXCLUDED.comments, EXCLUDED.record_name, EXCLUDED.frame,
       EXCLUDED.received_at, EXCLUDED.verdict)
)sql";

// A record already withdrawn keeps its first time. An id the server does not hold matches no row,
// which is no error, so repeating a withdrawal is harmless.
constexpr const char* kWithdraw = R"sql(
UPDATE norvalis.records r SET withdrawn = now(), changed = now() FROM pg_temp.push_withdrawn w
WHERE r.global_id = w.global_id AND r.withdrawn IS NULL
)sql";

using Action = TeamPush::Item::Action;
using Batch = std::vector<const LocalRecord*>;

// A batch's rows in COPY's text format.
struct Staged {
    std::string records;
    // Stays empty when no record of the batch has measurements; the second COPY is then skipped.
    std::string measures;
};

void endRow(std::string& out)
{
    // Needs at least one field written before it, each ending in a tab. Replacing that tab
    // matters, as COPY would read one more, empty column after it.
    out.back() = '\n'; // the last field's tab
}

void field(std::string& out, std::string_view text)
{
    TeamConnection::appendCopyField(out, text);
    out.push_back('\t');
}

void fields(std::string& out, std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        field(out, text);
}

// Null is written as COPY's NULL, which the server keeps apart from an empty text.
void optionalField(std::string& out, const std::string* text)
{
    if (text)
        TeamConnection::appendCopyField(out, *text);
    else
        TeamConnection::appendCopyNull(out);
    out.push_back('\t');
}

void recordRow(std::string& out, const LocalRecord& local, const std::string& device)
{
    const RecordData& r = local.record;
    // The views in the list may refer to temporaries such as the std::to_string results; these
    // live until the call ends, by which time the texts have been copied into the row.
    fields(out, {local.globalId, std::to_string(r.recordId()), device, r.projectName(), r.company(), r.operators(),
                 r.addres(), r.startTime(), r.endTime(), r.dates(), std::to_string(r.samples()), r.serial(),
                 local.contentHash});
    endRow(out);
}

void measureRows(std::string& out, const LocalRecord& local)
{
    for (size_t i = 0; i < local.measures.size(); ++i) {
        const MeasureData& m = local.measures[i];
        fields(out, {local.globalId, std::to_string(m.dataId()), std::to_string(m.recordId()), m.dataName(),
                     m.function(), m.parameters(), m.result(), m.dateTime(), m.comments(), m.recordName()});
        // Frames and verdicts run parallel to the measurements: index i in all three lists belongs
        // to the same one.
        const std::optional<CaptureFrame>& frame = local.frames[i];
        optionalField(out, frame ? &frame->frame : nullptr);
        optionalField(out, frame ? &frame->receivedAt : nullptr);
        // Named so that it outlives the pointer passed on the next line; without a verdict the
        // column becomes NULL, not an empty text.
        const std::string verdict = local.verdicts[i] ? LocalRecords::verdictText(*local.verdicts[i]) : std::string();
        optionalField(out, local.verdicts[i] ? &verdict : nullptr);
        endRow(out);
    }
}

std::string utcNow()
{
    // UTC in Qt's ISO form has a fixed width and ends in Z, so these times can be compared as text
    // when the latest push is sought.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

// One push under way: the connection, the local database it records what was sent in, and
// what it has done so far.
class Pusher {
public:
    // Apart from the device name, what is passed in is held by reference and must outlive the
    // push.
    Pusher(ServiceDao& dao, TeamConnection& connection, const TeamUri& uri, const TeamPush::Progress& progress,
           TeamPush::Result& result)
        : dao_(dao), connection_(connection), uri_(uri), progress_(progress), result_(result),
          device_(TeamPush::deviceName())
    {
    }

    // Batches first; a batch the server refuses is sent again a record at a time, so one
    // refused record does not hold back the others. False once the connection is lost. While
    // the server works on a batch, the next one is staged and what the last one sent is written
    // down here, each on a thread of its own.
    bool records(const std::vector<const LocalRecord*>& records)
    {
        // The last batch takes the remainder: at 100 per transaction, 250 records would make
        // batches of 100, 100 and 50.
        std::vector<Batch> batches;
        for (size_t begin = 0; begin < records.size(); begin += TeamPush::kRecordsPerTransaction)
            batches.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(begin),
                                 records.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(records.size(), begin + TeamPush::kRecordsPerTransaction)));
        // Declared after the batches and so destroyed before them: on an early return its
        // destructor waits for the staging thread, which still reads them.
        std::future<Staged> next;
        for (size_t index = 0; index < batches.size(); ++index) {
            // The first batch is staged here; each later one was started in the round before, and
            // get() waits for it if it is not finished.
            Staged staged = index == 0 ? stage(batches[index]) : next.get();
            // The index is captured by value, because the loop moves on while the thread may still
            // be running.
            if (index + 1 < batches.size())
                next = std::async(std::launch::async, [this, &batches, index] { return stage(batches[index + 1]); });
            if (sendRecords(batches[index], staged)) {
                rememberMeanwhile();
                continue;
            }
            if (connection_.lost())
                return lose();
            // The failed transaction was rolled back whole, so no record of the batch was reported
            // or queued yet and none is counted twice. What succeeds here waits in the ledger for
            // the next batch's write or for remember().
            for (const LocalRecord* record : batches[index])
                if (!sendRecords({record}, stage({record}))) {
                    if (connection_.lost())
                        return lose();
                    // The rollback leaves lastError() untouched, so this is still the reason for
                    // the refusal.
                    result_.refused.push_back({record->globalId, connection_.lastError()});
                }
        }
        return true;
    }

    bool withdrawals(const std::vector<std::string>& ids)
    {
        // The ids go in one transaction first and singly only if that fails, as with records. An
        // empty list opens no transaction.
        if (ids.empty() || sendWithdrawals(ids))
            return true;
        if (connection_.lost())
            return lose();
        for (const std::string& id : ids)
            if (!sendWithdrawals({id})) {
                if (connection_.lost())
                    return lose();
                result_.refused.push_back({id, connection_.lastError()});
            }
        return true;
    }

private:
    // Always false, so a caller can return it directly; the items committed before the loss stay
    // in the result.
    bool lose()
    {
        result_.problem = "the connection to " + uri_.server() + " was lost: " + connection_.lastError();
        return false;
    }

    // The transaction's statements; false (and rolled back) at the first that fails.
    template <typename Body>
    bool transaction(Body body)
    {
        // The staging tables are made inside the first transaction, which saves a commit of
        // their own; after a rollback the next one makes them again.
        if (!connection_.exec("BEGIN") || !connection_.exec(kCreateStaging)) {
            connection_.rollback();
            return false;
        }
        // The body's statements count only once COMMIT succeeds; if either fails, the rollback
        // lets the next transaction start afresh.
        if (body() && connection_.exec("COMMIT"))
            return true;
        connection_.rollback();
        return false;
    }

    // Reads just the batch and the device name, neither of which changes during the push, so it
    // can run on another thread while the connection is busy.
    Staged stage(const Batch& batch) const
    {
        Staged staged;
        for (const LocalRecord* record : batch)
            TeamPush::stage(*record, device_, staged.records, staged.measures);
        return staged;
    }

    // Stages the rows, lets the upsert tell which records are new or changed, and sends
    // measurements accordingly. Reporting and the ledger wait until the commit, so a rolled back
    // batch leaves no trace in either.
    bool sendRecords(const Batch& batch, const Staged& staged)
    {
        TeamConnection::Rows sent;
        const bool done = transaction([&] {
            // The order matters: the upsert reads the staged records and fills push_sent, which
            // both measurement statements below use to pick their rows.
            if (!connection_.copyIn(kCopyRecords, staged.records) ||
                (!staged.measures.empty() && !connection_.copyIn(kCopyMeasurements, staged.measures)) ||
                !connection_.query(kUpsertRecords, {}, sent))
                return false;
            // Of 100 staged records, say 60 are new, 10 changed and 30 the same: the upsert
            // returns 70 rows, fresh is 60 and both statements run. With 70 new ones the second is
            // skipped, and with no rows at all both are.
            int fresh = 0;
            for (int row = 0; row < sent.size(); ++row)
                fresh += sent.text(row, 1) == "t";
            return (fresh == 0 || connection_.exec(kInsertFreshMeasurements)) &&
                   (fresh == sent.size() || connection_.exec(kUpsertMeasurements));
        });
        if (!done)
            return false;
        std::map<std::string, Action> actions;
        // Keyed by the uuid as PostgreSQL prints it, in lower case with hyphens; the lookup below
        // relies on the local ids being written the same way.
        for (int row = 0; row < sent.size(); ++row)
            actions[sent.text(row, 0)] = sent.text(row, 1) == "t" ? Action::Inserted : Action::Changed;
        const std::string now = utcNow();
        for (const LocalRecord* record : batch) {
            const auto found = actions.find(record->globalId);
            // A record missing from the returned rows was already there with the same hash.
            note({record->globalId, record->record.recordId(), found == actions.end() ? Action::Unchanged : found->second});
            // Unchanged records are entered too; otherwise one whose earlier ledger write was lost
            // would stay in the backlog for good.
            ledger_.push_back({uri_.server(), record->globalId, record->contentHash, now, false});
        }
        return true;
    }

    bool sendWithdrawals(const std::vector<std::string>& ids)
    {
        std::string rows;
        for (const std::string& id : ids) {
            field(rows, id);
            endRow(rows);
        }
        // COPY and UPDATE share a transaction because the staged ids vanish at its commit.
        if (!transaction([&] { return connection_.copyIn(kCopyWithdrawn, rows) && connection_.exec(kWithdraw); }))
            return false;
        const std::string now = utcNow();
        for (const std::string& id : ids) {
            note({id, 0, Action::Withdrawn});
            // The empty hash matches no record with a real one, and the flag keeps this deletion
            // out of the next backlog.
            ledger_.push_back({uri_.server(), id, std::string(), now, true});
        }
        return true;
    }

    // Runs on the pushing thread after the commit, so a slow progress callback holds up the push.
    void note(const TeamPush::Item& item)
    {
        result_.sent.push_back(item);
        if (progress_)
            progress_(item);
    }

    // What the server now holds, in the local database, on a thread of its own while the push
    // goes on (the push uses only its connection meanwhile). Should this not happen (this
    // program killed, the file locked), the next push sends the same again, which changes
    // nothing there.
    void rememberMeanwhile()
    {
        // Waits for the previous write, so that no two threads use the local database at once;
        // get() also passes on an exception thrown there.
        if (remembering_.valid())
            remembering_.get();
        // The rows move into the thread's own copy, leaving the ledger free for the next batch. A
        // moved-from vector has no specified content, hence the clear() after it.
        remembering_ = std::async(std::launch::async, [this, sent = std::move(ledger_)] { write(sent); });
        ledger_.clear();
    }

    void write(const std::vector<TeamPushed>& sent)
    {
        if (sent.empty())
            return;
        // One local transaction covers the rows, and the loop stops at the first that fails. A
        // failure is logged and does not stop the push, since the server already holds the data.
        bool ok = dao_.beginTransaction();
        for (auto pushed = sent.begin(); ok && pushed != sent.end(); ++pushed)
            ok = dao_.addTeamPushed(*pushed);
        if (ok && dao_.commit())
            return;
        Log::line("team push: cannot record what was sent: " + dao_.lastError());
        dao_.rollback();
    }

public:
    // The rest, once the push is over.
    void remember()
    {
        // The write still running must end before this thread uses the local database itself. The
        // destructor does not write the ledger, so leaving this call out would lose its last rows.
        if (remembering_.valid())
            remembering_.get();
        write(ledger_);
        ledger_.clear();
    }

private:
    ServiceDao& dao_;
    TeamConnection& connection_;
    const TeamUri& uri_;
    const TeamPush::Progress& progress_;
    TeamPush::Result& result_;
    std::string device_;
    // What the server has committed but no write has taken over yet; touched by the pushing thread
    // alone.
    std::vector<TeamPushed> ledger_;
    // Declared last, so it is destroyed first: its destructor waits for a running write while the
    // other members still exist.
    std::future<void> remembering_;
};

} // namespace

const char* TeamPush::Item::name(Action action)
{
    switch (action) {
    case Action::Inserted: return "inserted";
    case Action::Changed: return "changed";
    case Action::Withdrawn: return "withdrawn";
    case Action::Unchanged: break;
    }
    return "unchanged";
}

void TeamPush::stage(const LocalRecord& record, const std::string& device, std::string& records,
                     std::string& measures)
{
    // Both texts are appended to, so repeated calls build up a whole batch.
    recordRow(records, record, device);
    measureRows(measures, record);
}

std::string TeamPush::deviceName()
{
    // Zero-filled, with the last byte withheld from gethostname, so even a name that was cut short
    // ends in a NUL.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !*name)
        return "unknown";
    return name;
}

TeamPush::Result TeamPush::run(ServiceDao& dao, const TeamUri& uri, const Progress& progress, const Waiting& waiting)
{
    Result result;
    if (!uri.usable()) {
        result.problem = uri.problem();
        return result;
    }
    LocalRecords local;
    if (!LocalRecords::read(dao, true, local, &result.problem)) {
        result.problem = "cannot read the local records: " + result.problem;
        return result;
    }
    // The backlog points into the local records, so these must stay in place until the push is
    // over.
    const TeamBacklog backlog = TeamBacklog::of(local, dao.findTeamPushed(uri.server()));
    result.waiting = backlog.waiting();
    result.lastPush = backlog.lastPush;
    // Called before connecting, so the caller learns the backlog even when the server cannot be
    // reached.
    if (waiting)
        waiting(result.waiting, result.lastPush);
    if (backlog.waiting() == 0)
        return result;
    std::unique_ptr<TeamConnection> connection = TeamConnection::open(uri, &result.problem);
    if (!connection)
        return result;
    if (!TeamSchema::ready(*connection, &result.problem))
        return result;
    Pusher pusher(dao, *connection, uri, progress, result);
    // Deletions are tried only if the connection survived the records; refused records do not
    // prevent them.
    if (pusher.records(backlog.records))
        pusher.withdrawals(backlog.withdrawals);
    // Needed after a lost connection as well, because batches committed before the loss still have
    // to be written down.
    pusher.remember();
    // Refused and unattempted items remain: with 10 waiting, 7 sent and 2 refused before the
    // connection broke, 3 are left. An item is noted as sent at most once, so this does not fall
    // below zero.
    result.waiting = backlog.waiting() - result.sent.size();
    if (!result.sent.empty())
        result.lastPush = utcNow();
    return result;
}

} // namespace norvalis
