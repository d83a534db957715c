#include "team/TeamServerRecords.h"

#include "team/LocalRecords.h"
#include "team/TeamConnection.h"

namespace norvalis {

namespace {

constexpr const char* kRecordColumns =
    "global_id::text, local_id, project_name, company, operators, addres, start_time, end_time, dates, samples, "
    "serial, device, pushed_by, to_char(pushed AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
    "to_char(changed AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
    "to_char(withdrawn AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";

// strpos finds the text as it is: no character of it is a pattern.
constexpr const char* kSearch =
    " WHERE $1::text = '' OR strpos(lower(project_name), lower($1)) > 0 OR strpos(lower(company), lower($1)) > 0"
    " OR strpos(lower(addres), lower($1)) > 0 OR strpos(lower(operators), lower($1)) > 0";

constexpr const char* kNewestFirst = " ORDER BY start_time DESC, pushed DESC, global_id";

constexpr const char* kMeasurements =
    "SELECT data_id, record_id, data_name, function, parameters, result, date_time, comments, record_name, frame, "
    "received_at, verdict FROM norvalis.measurements WHERE global_id = $1::uuid ORDER BY data_id";

std::int64_t integer(const TeamConnection::Rows& rows, int row, int column)
{
    return std::stoll(rows.text(row, column));
}

TeamServerRecords::Listed listed(const TeamConnection::Rows& rows, int row)
{
    TeamServerRecords::Listed out;
    out.globalId = rows.text(row, 0);
    RecordData& r = out.record;
    r.setRecordId(integer(rows, row, 1));
    r.setProjectName(rows.text(row, 2));
    r.setCompany(rows.text(row, 3));
    r.setOperators(rows.text(row, 4));
    r.setAddres(rows.text(row, 5));
    r.setStartTime(rows.text(row, 6));
    r.setEndTime(rows.text(row, 7));
    r.setDates(rows.text(row, 8));
    r.setSamples(static_cast<int>(integer(rows, row, 9)));
    r.setSerial(rows.text(row, 10));
    out.device = rows.text(row, 11);
    out.pushedBy = rows.text(row, 12);
    out.pushed = rows.text(row, 13);
    out.changed = rows.text(row, 14);
    out.withdrawn = rows.text(row, 15);
    return out;
}

std::optional<std::string> optionalText(const TeamConnection::Rows& rows, int row, int column)
{
    if (rows.isNull(row, column))
        return std::nullopt;
    return rows.text(row, column);
}

} // namespace

bool TeamServerRecords::list(TeamConnection& connection, const std::string& search,
                             const std::function<void(const Listed&)>& row)
{
    TeamConnection::Rows rows;
    const std::string sql = std::string("SELECT ") + kRecordColumns + " FROM norvalis.records" + kSearch + kNewestFirst;
    if (!connection.query(sql, {&search}, rows))
        return false;
    for (int i = 0; i < rows.size(); ++i)
        row(listed(rows, i));
    return true;
}

std::optional<LocalRecord> TeamServerRecords::fetch(TeamConnection& connection, const std::string& globalId)
{
    TeamConnection::Rows records;
    const std::string sql = std::string("SELECT ") + kRecordColumns + " FROM norvalis.records WHERE global_id = $1::uuid";
    TeamConnection::Rows measures;
    if (!connection.query(sql, {&globalId}, records) || records.size() != 1 ||
        !connection.query(kMeasurements, {&globalId}, measures))
        return std::nullopt;
    LocalRecord local;
    local.globalId = globalId;
    local.record = listed(records, 0).record;
    for (int i = 0; i < measures.size(); ++i) {
        MeasureData m;
        m.setDataId(integer(measures, i, 0));
        m.setRecordId(integer(measures, i, 1));
        m.setDataName(measures.text(i, 2));
        m.setFunction(measures.text(i, 3));
        m.setParameters(measures.text(i, 4));
        m.setResult(measures.text(i, 5));
        m.setDateTime(measures.text(i, 6));
        m.setComments(measures.text(i, 7));
        m.setRecordName(measures.text(i, 8));
        local.measures.push_back(std::move(m));
        const std::optional<std::string> frame = optionalText(measures, i, 9);
        local.frames.push_back(frame ? std::optional<CaptureFrame>(CaptureFrame{local.measures.back().dataId(), *frame,
                                                                                measures.text(i, 10)})
                                     : std::nullopt);
        const std::optional<std::string> verdict = optionalText(measures, i, 11);
        local.verdicts.push_back(verdict ? LocalRecords::verdictOf(*verdict, local.measures.back().dataId())
                                         : std::nullopt);
    }
    return local;
}

} // namespace norvalis
