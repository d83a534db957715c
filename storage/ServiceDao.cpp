#include "storage/ServiceDao.h"

#include "platform/DocumentsFolder.h"
#include "platform/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>
#include <utility>

namespace norvalis {

namespace {

// The schema, exactly as every copy of the database has it.
constexpr const char* kCreateMeasureTable =
    "CREATE TABLE IF NOT EXISTS measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,recordId INTEGER, "
    "dataName varchar(30), function varchar(30), parameters varchar(30), result varchar(30), "
    "dateTime varchar(30), comments varchar(30), recordName varchar(30))";
constexpr const char* kCreateRecordTable =
    "CREATE TABLE IF NOT EXISTS recordfrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,company varchar(30), "
    "operators varchar(30), addres varchar(30), startTime varchar(30), endTime varchar(20), "
    "dates varchar(20), samples INTEGER, serial varchar(20), projectname varchar(30))";
// Added beside the two tables above, which stay as they are.
constexpr const char* kCreateFrameTable =
    "CREATE TABLE IF NOT EXISTS captureframe(dataId INTEGER PRIMARY KEY REFERENCES measurefrom(dataId), "
    "frame TEXT NOT NULL, receivedAt TEXT NOT NULL)";
// The team database's bookkeeping, also beside the two tables; teampushed only once something
// was pushed.
constexpr const char* kCreateGlobalIdTable =
    "CREATE TABLE IF NOT EXISTS recordglobalid(recordId INTEGER PRIMARY KEY, globalId TEXT NOT NULL UNIQUE)";
constexpr const char* kCreatePushedTable =
    "CREATE TABLE IF NOT EXISTS teampushed(server TEXT NOT NULL, globalId TEXT NOT NULL, contentHash TEXT NOT NULL, "
    "pushedAt TEXT NOT NULL, withdrawn INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (server, globalId))";
constexpr const char* kCreateVerdictTable =
    "CREATE TABLE IF NOT EXISTS captureverdict(dataId INTEGER PRIMARY KEY REFERENCES measurefrom(dataId), "
    "result TEXT NOT NULL, value TEXT NOT NULL, unit TEXT NOT NULL, limitText TEXT NOT NULL, "
    "rule TEXT NOT NULL, note TEXT NOT NULL, settings TEXT NOT NULL)";
// A record's measurements are looked up by recordId; without the index that is a full scan.
constexpr const char* kCreateRecordIdIndex =
    "CREATE INDEX IF NOT EXISTS measurefrom_recordId ON measurefrom (recordId)";

constexpr const char* kInsertMeasure =
    "INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, comments, recordName) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertRecord =
    "INSERT INTO recordfrom (company, operators, addres, startTime, endTime, dates, samples, serial, projectname) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kUpdateMeasure = "UPDATE measurefrom SET recordName = ?, recordId = ? WHERE dataId = ?";
// Only a measurement that is still unsaved when the statement runs: another save may have taken it.
constexpr const char* kAttachUnsavedMeasure =
    "UPDATE measurefrom SET recordName = ?, recordId = ? WHERE dataId = ? AND recordId = 0 AND recordName = ''";
constexpr const char* kDeleteMeasure = "DELETE FROM measurefrom WHERE dataId = ?";
// A frame left behind by a reader that deleted only the measurement never meets a new capture:
// AUTOINCREMENT does not reuse ids, and the insert replaces.
constexpr const char* kInsertFrame = "INSERT OR REPLACE INTO captureframe (dataId, frame, receivedAt) VALUES (?, ?, ?)";
constexpr const char* kDeleteFrame = "DELETE FROM captureframe WHERE dataId = ?";
constexpr const char* kSelectFrame = "SELECT dataId, frame, receivedAt FROM captureframe WHERE dataId = ?";
// Saved measurements with what is kept beside them; a database from before frames or verdicts
// were kept reads NULL in their place.
constexpr const char* kSavedMeasuresColumns = "SELECT m.*, ";
constexpr const char* kSavedFrameColumns = "f.dataId, f.frame, f.receivedAt, ";
constexpr const char* kNoFrameColumns = "NULL, NULL, NULL, ";
constexpr const char* kSavedVerdictColumns = "v.dataId, v.result, v.value, v.unit, v.limitText, v.rule, v.note, v.settings ";
constexpr const char* kNoVerdictColumns = "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL ";
constexpr const char* kSavedMeasuresFrom = "FROM measurefrom m ";
constexpr const char* kJoinFrame = "LEFT JOIN captureframe f ON f.dataId = m.dataId ";
constexpr const char* kJoinVerdict = "LEFT JOIN captureverdict v ON v.dataId = m.dataId ";
constexpr const char* kSavedMeasuresWhere =
    "WHERE m.recordId IN (SELECT dataId FROM recordfrom) ORDER BY m.recordId, m.dataId";
constexpr const char* kInsertGlobalId = "INSERT OR IGNORE INTO recordglobalid (recordId, globalId) VALUES (?, ?)";
constexpr const char* kSelectGlobalIds = "SELECT recordId, globalId FROM recordglobalid ORDER BY recordId";
constexpr const char* kInsertPushed =
    "INSERT OR REPLACE INTO teampushed (server, globalId, contentHash, pushedAt, withdrawn) VALUES (?, ?, ?, ?, ?)";
constexpr const char* kSelectPushed =
    "SELECT server, globalId, contentHash, pushedAt, withdrawn FROM teampushed WHERE server = ?";
constexpr const char* kTableExists = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?";
constexpr const char* kInsertVerdict =
    "INSERT OR REPLACE INTO captureverdict (dataId, result, value, unit, limitText, rule, note, settings) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kDeleteVerdict = "DELETE FROM captureverdict WHERE dataId = ?";
constexpr const char* kSelectVerdict =
    "SELECT dataId, result, value, unit, limitText, rule, note, settings FROM captureverdict WHERE dataId = ?";
constexpr const char* kSelectVerdictsByRecord =
    "SELECT v.dataId, v.result, v.value, v.unit, v.limitText, v.rule, v.note, v.settings "
    "FROM captureverdict v JOIN measurefrom m ON m.dataId = v.dataId WHERE m.recordId = ? ORDER BY v.dataId";
constexpr const char* kSelectRecordVerdicts =
    "SELECT m.recordId, sum(v.result = 'pass'), sum(v.result = 'fail') FROM captureverdict v "
    "JOIN measurefrom m ON m.dataId = v.dataId WHERE m.recordId != 0 GROUP BY m.recordId ORDER BY m.recordId";
constexpr const char* kUpdateComments = "UPDATE measurefrom SET comments = ? WHERE dataId = ?";
constexpr const char* kDeleteRecord = "DELETE FROM recordfrom WHERE dataId = ?";

constexpr const char* kSelectRecords = "SELECT * FROM recordfrom ORDER BY dataId";
constexpr const char* kCountRecords = "SELECT count(*) FROM recordfrom";
constexpr const char* kSelectRecordById = "SELECT * FROM recordfrom WHERE dataId = ? ORDER BY dataId";
constexpr const char* kSelectMeasures = "SELECT * FROM measurefrom ORDER BY dataId";
constexpr const char* kSelectMeasuresByName = "SELECT * FROM measurefrom WHERE recordName = ? ORDER BY dataId";
constexpr const char* kSelectMeasuresByRecord = "SELECT * FROM measurefrom WHERE recordId = ? ORDER BY dataId";
constexpr const char* kSelectMeasureById = "SELECT * FROM measurefrom WHERE dataId = ? ORDER BY dataId";

constexpr const char* kTransactionLost = "the transaction was rolled back by an earlier failure";

// An unsaved measurement is one whose recordName is the empty text.
const std::string kUnsavedRecordName;

// One prepared statement, released when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : code_(sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr)) {}
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The result of preparing and binding so far: SQLITE_OK while all went well.
    int code() const { return code_; }

    template <typename... Values>
    void bindAll(const Values&... values)
    {
        int index = 0;
        ((code_ = code_ == SQLITE_OK ? bind(++index, values) : code_), ...);
    }

    int step() { return sqlite3_step(statement_); }

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        if (!bytes)
            return {}; // NULL reads as the empty text
        return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }

private:
    int bind(int index, int value) { return sqlite3_bind_int(statement_, index, value); }
    int bind(int index, std::int64_t value) { return sqlite3_bind_int64(statement_, index, value); }
    // The text outlives the step, so SQLite need not copy it.
    int bind(int index, const std::string& value)
    {
        return sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    sqlite3_stmt* statement_ = nullptr;
    int code_;
};

// Rows become entities by column position, in the tables' column order.
template <typename Row>
Row readRow(const Statement& row);

template <>
std::int64_t readRow<std::int64_t>(const Statement& row)
{
    return row.integer(0);
}

template <>
std::string readRow<std::string>(const Statement& row)
{
    return row.text(0);
}

template <>
RecordData readRow<RecordData>(const Statement& row)
{
    RecordData record;
    record.setRecordId(row.integer(0));
    record.setCompany(row.text(1));
    record.setOperators(row.text(2));
    record.setAddres(row.text(3));
    record.setStartTime(row.text(4));
    record.setEndTime(row.text(5));
    record.setDates(row.text(6));
    record.setSamples(static_cast<int>(row.integer(7)));
    record.setSerial(row.text(8));
    record.setProjectName(row.text(9));
    return record;
}

template <>
CaptureFrame readRow<CaptureFrame>(const Statement& row)
{
    return CaptureFrame{row.integer(0), row.text(1), row.text(2)};
}

template <>
RecordGlobalId readRow<RecordGlobalId>(const Statement& row)
{
    return RecordGlobalId{row.integer(0), row.text(1)};
}

template <>
TeamPushed readRow<TeamPushed>(const Statement& row)
{
    return TeamPushed{row.text(0), row.text(1), row.text(2), row.text(3), row.integer(4) != 0};
}

template <>
CaptureVerdict readRow<CaptureVerdict>(const Statement& row)
{
    return CaptureVerdict{row.integer(0), row.text(1), row.text(2), row.text(3),
                          row.text(4),    row.text(5), row.text(6), row.text(7)};
}

template <>
RecordVerdicts readRow<RecordVerdicts>(const Statement& row)
{
    return RecordVerdicts{row.integer(0), static_cast<int>(row.integer(1)), static_cast<int>(row.integer(2))};
}

template <>
MeasureData readRow<MeasureData>(const Statement& row)
{
    MeasureData measure;
    measure.setDataId(row.integer(0));
    measure.setRecordId(row.integer(1));
    measure.setDataName(row.text(2));
    measure.setFunction(row.text(3));
    measure.setParameters(row.text(4));
    measure.setResult(row.text(5));
    measure.setDateTime(row.text(6));
    measure.setComments(row.text(7));
    measure.setRecordName(row.text(8));
    return measure;
}

template <>
CapturedMeasure readRow<CapturedMeasure>(const Statement& row)
{
    CapturedMeasure captured{readRow<MeasureData>(row), std::nullopt, std::nullopt};
    if (row.integer(9) != 0)
        captured.frame = CaptureFrame{row.integer(9), row.text(10), row.text(11)};
    if (row.integer(12) != 0)
        captured.verdict = CaptureVerdict{row.integer(12), row.text(13), row.text(14), row.text(15),
                                          row.text(16),    row.text(17), row.text(18), row.text(19)};
    return captured;
}

// The column names of the tables, in the order of their CREATE TABLE texts.
const std::vector<std::string> kMeasureColumns{"dataId", "recordId", "dataName", "function", "parameters",
                                               "result", "dateTime", "comments", "recordName"};
const std::vector<std::string> kRecordColumns{"dataId", "company", "operators", "addres", "startTime",
                                              "endTime", "dates", "samples", "serial", "projectname"};

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Creates a missing database file readable by its owner only, whatever the umask: records hold
// clients' names and addresses. An empty file is an empty database; SQLite's journals take the
// file's mode. An existing file keeps its mode.
void createPrivateFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // there already, or SQLite reports why it cannot be made
    ::fchmod(fd, 0600);
    ::close(fd);
}

// Device and inode of a file, or nothing when it does not exist.
std::pair<unsigned long long, unsigned long long> identity(const std::filesystem::path& file)
{
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
}

// Errors after which this connection's file cannot serve: the next operation opens it afresh
// (the file may have been replaced, or the obstacle removed).
bool needsReopen(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN;
}

} // namespace

ServiceDao::ServiceDao() : ServiceDao(DocumentsFolder::path() / kFileName) {}

ServiceDao::ServiceDao(std::filesystem::path file, Access access)
    : ServiceDao(std::move(file), access, kDefaultBusyTimeoutMs)
{
}

ServiceDao::ServiceDao(std::filesystem::path file, Access access, int busyTimeoutMs)
    : file_(std::move(file)), access_(access), busyTimeoutMs_(busyTimeoutMs)
{
    createDatadase();
}

ServiceDao::~ServiceDao()
{
    close();
}

bool ServiceDao::createDatadase()
{
    close();
    clearError();
    return open();
}

void ServiceDao::clearError()
{
    lastError_.clear();
    lastFailureWasLock_ = false;
}

bool ServiceDao::open()
{
    // ReadOnly still opens for writing (without creating): a writer that died inside a transaction
    // leaves a journal that only a writable connection can roll back before the rows are read.
    const int flags = access_ == Access::ReadOnly ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (access_ == Access::ReadWrite)
        createPrivateFile(file_);
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(file_.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        Log::line("数据库创建失败: " + lastError_ + " (" + file_.string() + ")");
        return false;
    }
    db_ = db;
    std::tie(device_, inode_) = identity(file_);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (access_ == Access::ReadWrite) {
        // Rollback journal with a full sync at each commit: a returned insert survives a crash and
        // a power cut, and the file stays a single plain database any sqlite3 tool reads.
        // A file that was deleted or replaced since the first launch gets its tables back, so
        // captures are not refused for the rest of the run.
        if (run("open", "PRAGMA synchronous = FULL"))
            prepareSchema();
        return isOpen();
    }
    prepareSchema();
    return isOpen();
}

void ServiceDao::close()
{
    // close_v2 also finishes a connection whose statements are still being released.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    schemaReady_ = false;
}

bool ServiceDao::fileReplaced() const
{
    return identity(file_) != std::make_pair(device_, inode_);
}

sqlite3* ServiceDao::connection(bool forWrite)
{
    if (forWrite && access_ == Access::ReadOnly) {
        refuse("write", "attempt to write a readonly database (opened for listing)");
        return nullptr;
    }
    // SQLite opens a file it may not write read-only; once the cause is gone, only a new
    // connection can write. Writes to a file deleted or replaced since opening would vanish
    // with the old file. Never reopen inside a transaction, which would be lost.
    if (db_ && forWrite && access_ == Access::ReadWrite && sqlite3_get_autocommit(db_)
        && (sqlite3_db_readonly(db_, "main") == 1 || fileReplaced()))
        close();
    if (!db_)
        open();
    if (db_ && !prepareSchema())
        return nullptr;
    return db_;
}

void ServiceDao::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = milliseconds;
    if (db_)
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

bool ServiceDao::fail(const char* operation, int code)
{
    refuse(operation, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    const int primary = code & 0xff;
    lastFailureWasLock_ = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    if (needsReopen(code))
        close();
    return false;
}

bool ServiceDao::refuse(const char* operation, const std::string& reason)
{
    lastError_ = reason;
    Log::line("数据操作失败: " + lastError_ + " (" + operation + ")");
    return false;
}

bool ServiceDao::transactionLost() const
{
    return inTransaction_ && (!db_ || sqlite3_get_autocommit(db_));
}

bool ServiceDao::run(const char* operation, const char* sql)
{
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK || fail(operation, code);
}

// In one transaction of its own: a new file gets all its tables at once, with one sync instead
// of one per table. Deferred, so a file that has them takes no write lock.
bool ServiceDao::createTables()
{
    const bool own = sqlite3_get_autocommit(db_) != 0;
    if (own && !run("createTable", "BEGIN"))
        return false;
    const bool made = run("createTable", kCreateMeasureTable) && run("createTable", kCreateRecordTable) &&
                      run("createTable", kCreateRecordIdIndex) && run("createTable", kCreateFrameTable) &&
                      run("createTable", kCreateVerdictTable) && run("createTable", kCreateGlobalIdTable);
    if (!own || (made && run("createTable", "COMMIT")))
        return made;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); // the failure's own reason stays
    return false;
}

// Rows are read by column position, so a table with other columns would come out shifted:
// such a file is refused, and nothing of it is created or changed.
bool ServiceDao::prepareSchema()
{
    if (schemaReady_)
        return true;
    if (!checkSchema() || (access_ == Access::ReadWrite && !createTables()))
        return false;
    schemaReady_ = true;
    return true;
}

bool ServiceDao::checkSchema()
{
    return checkColumns("measurefrom", kMeasureColumns) && checkColumns("recordfrom", kRecordColumns);
}

bool ServiceDao::checkColumns(const char* table, const std::vector<std::string>& expected)
{
    Statement statement(db_, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    const std::string name(table); // bound without a copy, so it must outlive the steps
    statement.bindAll(name);
    std::vector<std::string> columns;
    int code = statement.code();
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = statement.step();
        if (code == SQLITE_ROW)
            columns.push_back(readRow<std::string>(statement));
    }
    if (code != SQLITE_DONE)
        return fail("open", code);
    if (columns.empty() || columns == expected)
        return true; // missing (created by a writer) or as it should be
    lastError_ = std::string("not a measurement database: table ") + table + " has columns " + joined(columns);
    Log::line("数据库创建失败: " + lastError_ + " (" + file_.string() + ")");
    close();
    return false;
}

bool ServiceDao::createTable()
{
    clearError();
    return connection(true) && createTables();
}

bool ServiceDao::execSql(const std::string& sql)
{
    clearError();
    return connection(true) && run("execSql", sql.c_str());
}

template <typename... Values>
bool ServiceDao::write(const char* operation, const char* sql, const Values&... values)
{
    clearError();
    if (transactionLost())
        return refuse(operation, kTransactionLost);
    sqlite3* db = connection(true);
    if (!db)
        return false;
    Statement statement(db, sql);
    statement.bindAll(values...);
    const int code = statement.code() == SQLITE_OK ? statement.step() : statement.code();
    return code == SQLITE_DONE || fail(operation, code);
}

template <typename Row, typename Handler, typename... Values>
bool ServiceDao::each(const char* operation, const char* sql, const Handler& row, const Values&... values)
{
    clearError();
    sqlite3* db = connection(false);
    if (!db)
        return false;
    Statement statement(db, sql);
    statement.bindAll(values...);
    int code = statement.code();
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = statement.step();
        if (code == SQLITE_ROW)
            row(readRow<Row>(statement));
    }
    // A step that fails half-way leaves the rows handed over before it.
    return code == SQLITE_DONE || fail(operation, code);
}

template <typename Row, typename... Values>
std::vector<Row> ServiceDao::query(const char* operation, const char* sql, const Values&... values)
{
    std::vector<Row> rows;
    each<Row>(operation, sql, [&rows](Row&& row) { rows.push_back(std::move(row)); }, values...);
    return rows;
}

std::int64_t ServiceDao::addMeasureForm(const MeasureData& measure)
{
    if (!write("addMeasureForm", kInsertMeasure, measure.recordId(), measure.dataName(), measure.function(),
               measure.parameters(), measure.result(), measure.dateTime(), measure.comments(), measure.recordName()))
        return 0;
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t ServiceDao::addRecordForm(const RecordData& record)
{
    if (!write("addRecordForm", kInsertRecord, record.company(), record.operators(), record.addres(),
               record.startTime(), record.endTime(), record.dates(), record.samples(), record.serial(),
               record.projectName()))
        return 0;
    return sqlite3_last_insert_rowid(db_);
}

bool ServiceDao::updateMeasureForm(const std::string& recordName, std::int64_t recordId, std::int64_t dataId)
{
    return write("updateMeasureForm", kUpdateMeasure, recordName, recordId, dataId);
}

bool ServiceDao::attachUnsavedMeasure(const std::string& recordName, std::int64_t recordId, std::int64_t dataId)
{
    if (!write("attachUnsavedMeasure", kAttachUnsavedMeasure, recordName, recordId, dataId))
        return false;
    if (sqlite3_changes(db_) == 1)
        return true;
    return refuse("attachUnsavedMeasure", "measurement " + std::to_string(dataId) + " is no longer unsaved");
}

std::int64_t ServiceDao::addMeasureForm(const MeasureData& measure, const CaptureFrame& frame)
{
    return addCapture(measure, frame, std::nullopt);
}

std::int64_t ServiceDao::addCapture(const MeasureData& measure, const std::optional<CaptureFrame>& frame,
                                    const std::optional<CaptureVerdict>& verdict)
{
    std::int64_t dataId = 0;
    const bool stored = atomically("addMeasureForm", [&] {
        dataId = addMeasureForm(measure);
        return dataId != 0
               && (!frame || write("addMeasureForm", kInsertFrame, dataId, frame->frame, frame->receivedAt))
               && (!verdict
                   || write("addMeasureForm", kInsertVerdict, dataId, verdict->result, verdict->value, verdict->unit,
                            verdict->limitText, verdict->rule, verdict->note, verdict->settings));
    });
    return stored ? dataId : 0;
}

bool ServiceDao::DeleteMeasureFormData(std::int64_t dataId)
{
    return atomically("DeleteMeasureFormData", [&] {
        return write("DeleteMeasureFormData", kDeleteFrame, dataId)
               && write("DeleteMeasureFormData", kDeleteVerdict, dataId)
               && write("DeleteMeasureFormData", kDeleteMeasure, dataId);
    });
}

bool ServiceDao::updateComments(std::int64_t dataId, const std::string& comments)
{
    if (!write("updateComments", kUpdateComments, comments, dataId))
        return false;
    if (sqlite3_changes(db_) == 0)
        return refuse("updateComments", "no measurement " + std::to_string(dataId));
    return true;
}

template <typename Body>
bool ServiceDao::atomically(const char* operation, Body body)
{
    if (inTransaction_)
        return body();
    if (!beginTransaction())
        return false;
    if (body() && commit())
        return true;
    // The rollback's own success must not hide why the unit failed (a lock is retried later).
    const std::string cause = lastError_;
    const bool lock = lastFailureWasLock_;
    rollback();
    lastError_ = cause.empty() ? std::string(operation) + " failed" : cause;
    lastFailureWasLock_ = lock;
    return false;
}

bool ServiceDao::DeleteRecordFormData(std::int64_t recordId)
{
    return write("DeleteRecordFormData", kDeleteRecord, recordId);
}

std::vector<RecordData> ServiceDao::findRecordForm()
{
    return query<RecordData>("findRecordForm", kSelectRecords);
}

int ServiceDao::findRecordFormCount()
{
    const std::vector<std::int64_t> count = query<std::int64_t>("findRecordFormCount", kCountRecords);
    return count.empty() ? 0 : static_cast<int>(count.front());
}

std::vector<MeasureData> ServiceDao::findMeasureForm(bool all)
{
    if (all)
        return query<MeasureData>("findMeasureForm", kSelectMeasures);
    return query<MeasureData>("findMeasureForm", kSelectMeasuresByName, kUnsavedRecordName);
}

std::vector<MeasureData> ServiceDao::findMeasureofId(std::int64_t recordId)
{
    return query<MeasureData>("findMeasureofId", kSelectMeasuresByRecord, recordId);
}

bool ServiceDao::forEachRecord(const std::function<void(const RecordData&)>& row)
{
    return each<RecordData>("findRecordForm", kSelectRecords, row);
}

bool ServiceDao::forEachMeasureOfId(std::int64_t recordId, const std::function<void(const MeasureData&)>& row)
{
    return each<MeasureData>("findMeasureofId", kSelectMeasuresByRecord, row, recordId);
}

std::vector<MeasureData> ServiceDao::findMeasureofDataId(std::int64_t dataId)
{
    return query<MeasureData>("findMeasureofDataId", kSelectMeasureById, dataId);
}

std::vector<RecordData> ServiceDao::findRecordofId(std::int64_t recordId)
{
    return query<RecordData>("findRecordofId", kSelectRecordById, recordId);
}

bool ServiceDao::hasTable(const std::string& name)
{
    const std::vector<std::int64_t> count = query<std::int64_t>("hasTable", kTableExists, name);
    return !count.empty() && count.front() == 1;
}

template <typename Row, typename... Values>
std::optional<Row> ServiceDao::firstFromTable(const char* table, const char* operation, const char* sql,
                                              const Values&... values)
{
    // A database opened for listing may predate the table: it simply has no such rows.
    if (!hasTable(table))
        return std::nullopt;
    std::vector<Row> rows = query<Row>(operation, sql, values...);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<CaptureFrame> ServiceDao::findCaptureFrame(std::int64_t dataId)
{
    return firstFromTable<CaptureFrame>("captureframe", "findCaptureFrame", kSelectFrame, dataId);
}

bool ServiceDao::forEachSavedMeasure(const std::function<void(CapturedMeasure&&)>& row)
{
    const bool frames = hasTable("captureframe");
    const bool verdicts = hasTable("captureverdict");
    const std::string sql = std::string(kSavedMeasuresColumns) + (frames ? kSavedFrameColumns : kNoFrameColumns) +
                            (verdicts ? kSavedVerdictColumns : kNoVerdictColumns) + kSavedMeasuresFrom +
                            (frames ? kJoinFrame : "") + (verdicts ? kJoinVerdict : "") + kSavedMeasuresWhere;
    return each<CapturedMeasure>("forEachSavedMeasure", sql.c_str(), row);
}

bool ServiceDao::addRecordGlobalId(const RecordGlobalId& id)
{
    return write("addRecordGlobalId", kInsertGlobalId, id.recordId, id.globalId);
}

std::vector<RecordGlobalId> ServiceDao::findRecordGlobalIds()
{
    if (!hasTable("recordglobalid"))
        return {};
    return query<RecordGlobalId>("findRecordGlobalIds", kSelectGlobalIds);
}

bool ServiceDao::addTeamPushed(const TeamPushed& pushed)
{
    return write("addTeamPushed", kCreatePushedTable) &&
           write("addTeamPushed", kInsertPushed, pushed.server, pushed.globalId, pushed.contentHash, pushed.pushedAt,
                 std::int64_t{pushed.withdrawn ? 1 : 0});
}

std::vector<TeamPushed> ServiceDao::findTeamPushed(const std::string& server)
{
    if (!hasTable("teampushed"))
        return {};
    return query<TeamPushed>("findTeamPushed", kSelectPushed, server);
}

std::optional<CaptureVerdict> ServiceDao::findCaptureVerdict(std::int64_t dataId)
{
    return firstFromTable<CaptureVerdict>("captureverdict", "findCaptureVerdict", kSelectVerdict, dataId);
}

std::vector<RecordVerdicts> ServiceDao::findRecordVerdicts()
{
    if (!hasTable("captureverdict"))
        return {};
    return query<RecordVerdicts>("findRecordVerdicts", kSelectRecordVerdicts);
}

bool ServiceDao::forEachVerdictOfId(std::int64_t recordId, const std::function<void(const CaptureVerdict&)>& row)
{
    if (!hasTable("captureverdict"))
        return lastError_.empty();
    return each<CaptureVerdict>("findCaptureVerdict", kSelectVerdictsByRecord, row, recordId);
}

bool ServiceDao::beginTransaction()
{
    clearError();
    if (!connection(true) || !run("beginTransaction", "BEGIN IMMEDIATE"))
        return false;
    inTransaction_ = true;
    return true;
}

bool ServiceDao::commit()
{
    clearError();
    if (transactionLost())
        return refuse("commit", kTransactionLost);
    if (!connection(true) || !run("commit", "COMMIT"))
        return false;
    inTransaction_ = false;
    return true;
}

bool ServiceDao::rollback()
{
    clearError();
    if (transactionLost()) {
        inTransaction_ = false; // already undone: nothing of it is in the file
        return true;
    }
    const bool rolledBack = connection(true) && run("rollback", "ROLLBACK");
    inTransaction_ = inTransaction_ && !rolledBack;
    return rolledBack;
}

} // namespace norvalis
