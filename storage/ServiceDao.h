#pragma once

#include "storage/CaptureFrame.h"
#include "storage/CaptureVerdict.h"
#include "storage/CapturedMeasure.h"
#include "storage/MeasureData.h"
#include "storage/RecordData.h"
#include "storage/RecordGlobalId.h"
#include "storage/RecordVerdicts.h"
#include "storage/TeamPushed.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace norvalis {

// The one class that talks to the measurement database ("norvalis.sqlite" in the documents
// folder). Each object holds its own connection for its life; several objects may use the file
// at once. Every value reaches SQL as a bound parameter.
//
// Failures are logged ("数据库创建失败" / "数据操作失败" with SQLite's message) and reported:
// inserts return the new row's id (0 on failure: ids start at 1), other writes return false,
// queries return what they read (empty on failure) and leave the message in lastError().
// A file whose tables have other columns than these is refused by every operation ("not a
// measurement database: ...") and left as it is.
// A failed statement never disables the object: the connection stays open, and one whose file
// cannot serve (not a database, cannot be opened, only opened read-only) is opened afresh by the
// next operation, so the first write after the fault clears succeeds. A file deleted or replaced
// while the connection is open is noticed before the next write, which goes to the new file.
class ServiceDao {
public:
    enum class Access { ReadWrite, ReadOnly };

    // init: opens the database of the documents folder, creating it and its tables when missing.
    ServiceDao();
    // Opens `file`. ReadOnly never creates the file and refuses every write (listing tools use
    // it); it only rolls back what a writer that died inside a transaction left unfinished.
    explicit ServiceDao(std::filesystem::path file, Access access = Access::ReadWrite);
    // The same with another wait for other connections' locks (setBusyTimeout), from the
    // first statement on.
    ServiceDao(std::filesystem::path file, Access access, int busyTimeoutMs);
    ~ServiceDao();
    ServiceDao(const ServiceDao&) = delete;
    ServiceDao& operator=(const ServiceDao&) = delete;

    static constexpr const char* kFileName = "norvalis.sqlite";
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // (Re)opens the connection; a read-write one also creates any missing table.
    bool createDatadase();
    bool createTable();
    // Runs statement text without parameters; never build it from data.
    bool execSql(const std::string& sql);

    std::int64_t addMeasureForm(const MeasureData& measure);
    // A captured measurement with the frame it came from, both or neither (one transaction,
    // or the caller's when one is open); the new dataId, 0 on failure.
    std::int64_t addMeasureForm(const MeasureData& measure, const CaptureFrame& frame);
    // A capture with what was kept beside it (its frame, its verdict when it was taken): all of it
    // or none, as above. The verdict's dataId is the new one whatever it holds.
    std::int64_t addCapture(const MeasureData& measure, const std::optional<CaptureFrame>& frame,
                            const std::optional<CaptureVerdict>& verdict);
    std::int64_t addRecordForm(const RecordData& record);
    bool updateMeasureForm(const std::string& recordName, std::int64_t recordId, std::int64_t dataId);
    // Attaches the measurement only while it is unsaved (recordId 0, recordName ''); false, with
    // the cause, when another writer has saved it since it was read.
    bool attachUnsavedMeasure(const std::string& recordName, std::int64_t recordId, std::int64_t dataId);
    // Deleting an id that does not exist succeeds and changes nothing. The measurement's frame
    // goes with it, and so does its verdict.
    bool DeleteMeasureFormData(std::int64_t dataId);
    // Sets the comments text of a measurement; false (with the cause) when there is none.
    bool updateComments(std::int64_t dataId, const std::string& comments);
    bool DeleteRecordFormData(std::int64_t recordId);

    // All lists come in ascending id.
    std::vector<RecordData> findRecordForm();
    int findRecordFormCount();
    // all: every measurement; otherwise the unsaved ones (recordName is the empty text).
    std::vector<MeasureData> findMeasureForm(bool all);
    std::vector<MeasureData> findMeasureofId(std::int64_t recordId);
    std::vector<MeasureData> findMeasureofDataId(std::int64_t dataId);
    std::vector<RecordData> findRecordofId(std::int64_t recordId);
    // The frame kept with a measurement; nothing for a capture made without one, or a database
    // from before frames were kept.
    std::optional<CaptureFrame> findCaptureFrame(std::int64_t dataId);
    // The verdict stored with a capture; nothing for a capture made before verdicts were kept.
    std::optional<CaptureVerdict> findCaptureVerdict(std::int64_t dataId);
    // The stored verdicts of a record's measurements, in ascending dataId (those without one are
    // left out). False when the read failed.
    bool forEachVerdictOfId(std::int64_t recordId, const std::function<void(const CaptureVerdict&)>& row);
    // Passes and fails of every record that has a stored verdict, in ascending recordId.
    std::vector<RecordVerdicts> findRecordVerdicts();
    // The same rows as findRecordForm / findMeasureofId, handed to `row` one at a time as they
    // are read, so a long list needs no memory of its own. False when the read failed (possibly
    // after some rows were handed over); the message is in lastError().
    bool forEachRecord(const std::function<void(const RecordData&)>& row);
    bool forEachMeasureOfId(std::int64_t recordId, const std::function<void(const MeasureData&)>& row);
    // Every measurement of a saved record (its record row exists) with its frame and verdict, by
    // recordId and then dataId, handed over one at a time as findMeasureofId does, for `row` to
    // keep (move) if it wants.
    bool forEachSavedMeasure(const std::function<void(CapturedMeasure&&)>& row);

    // The team database's bookkeeping, in tables of its own beside the others. A record keeps
    // its global id once it has one (a second add changes nothing); the list holds the ids of
    // deleted records too. Both lists are empty for a database that has none of it yet.
    bool addRecordGlobalId(const RecordGlobalId& id);
    std::vector<RecordGlobalId> findRecordGlobalIds();
    // Replaces what was recorded as sent of the record to that server.
    bool addTeamPushed(const TeamPushed& pushed);
    std::vector<TeamPushed> findTeamPushed(const std::string& server);

    // Statements that belong together (a record with its measurements) go between these.
    // BEGIN IMMEDIATE takes the write lock at once, so the unit cannot fail half-way on a lock.
    // After a failed commit the transaction is still open: roll it back. When SQLite rolls the
    // transaction back on its own (disk full, I/O error) or its connection is lost, every later
    // write and the commit fail until rollback(), so nothing after the loss commits on its own.
    bool beginTransaction();
    bool commit();
    bool rollback();

    bool isOpen() const { return db_ != nullptr; }
    // SQLite's message for the last operation's failure; empty after a success.
    const std::string& lastError() const { return lastError_; }
    // True when the last operation failed only because another connection held the lock, so
    // the same operation may succeed later.
    bool lastFailureWasLock() const { return lastFailureWasLock_; }
    const std::filesystem::path& file() const { return file_; }
    // How long a statement waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);

private:
    bool open();
    void close();
    sqlite3* connection(bool forWrite);
    bool fileReplaced() const;
    bool createTables();
    bool prepareSchema();
    bool checkSchema();
    bool checkColumns(const char* table, const std::vector<std::string>& expected);
    void clearError();
    bool run(const char* operation, const char* sql);
    bool fail(const char* operation, int code);
    bool refuse(const char* operation, const std::string& reason);
    bool transactionLost() const;
    // Runs body inside a transaction of its own unless the caller has one open.
    template <typename Body>
    bool atomically(const char* operation, Body body);
    bool hasTable(const std::string& name);
    template <typename... Values>
    bool write(const char* operation, const char* sql, const Values&... values);
    // Hands each row to `row` as a temporary it may keep (a const Row& or a Row&& parameter).
    template <typename Row, typename Handler, typename... Values>
    bool each(const char* operation, const char* sql, const Handler& row, const Values&... values);
    template <typename Row, typename... Values>
    std::vector<Row> query(const char* operation, const char* sql, const Values&... values);
    // The first row from an additive table, none when a database from before lacks the table.
    template <typename Row, typename... Values>
    std::optional<Row> firstFromTable(const char* table, const char* operation, const char* sql,
                                      const Values&... values);

    std::filesystem::path file_;
    Access access_;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
    sqlite3* db_ = nullptr;
    std::string lastError_;
    bool lastFailureWasLock_ = false;
    // Set once the tables were found as they should be (and, read-write, created if missing).
    bool schemaReady_ = false;
    // Set by beginTransaction until commit or rollback ends the transaction.
    bool inTransaction_ = false;
    // Identity of the file the connection opened, to notice it being deleted or replaced.
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

} // namespace norvalis
