/*
 * Writes one record and its measurements in a single transaction, setting SQLite's AUTOINCREMENT
 * counter before each insert so that the row receives the id it already carries.
 */
#include "team/LocalCopy.h"

#include "storage/ServiceDao.h"

namespace norvalis {

namespace {

// The next id the table's AUTOINCREMENT gives becomes `id`. The statement is built from an
// integer only.
bool nextId(ServiceDao& dao, const char* table, std::int64_t id)
{
    // seq is the last id given out: for id 42 it becomes 41 and the next insert yields 42.
    // Deleting first avoids a second row for the same table.
    return dao.execSql(std::string("DELETE FROM sqlite_sequence WHERE name = '") + table + "'") &&
           dao.execSql(std::string("INSERT INTO sqlite_sequence (name, seq) VALUES ('") + table + "', " +
                       std::to_string(id - 1) + ")");
}

} // namespace

bool LocalCopy::write(const LocalRecord& local, const std::filesystem::path& file, std::string* problem)
{
    ServiceDao dao(file);
    bool ok = dao.isOpen() && dao.beginTransaction() && nextId(dao, "recordfrom", local.record.recordId()) &&
              dao.addRecordForm(local.record) == local.record.recordId();
    for (size_t i = 0; ok && i < local.measures.size(); ++i) {
        const MeasureData& measure = local.measures[i];
        ok = nextId(dao, "measurefrom", measure.dataId()) &&
             dao.addCapture(measure, local.frames[i], local.verdicts[i]) == measure.dataId();
    }
    if (ok && dao.commit())
        return true;
    // The message is taken before rollback(), whose own success would empty it.
    if (problem)
        *problem = dao.lastError().empty() ? "cannot write " + file.string() : dao.lastError();
    dao.rollback();
    return false;
}

} // namespace norvalis
