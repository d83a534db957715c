#include "storage/RecordTransactions.h"

#include "storage/ServiceDao.h"

#include <QUuid>

#include <string>

namespace norvalis {

namespace {

// Commits when `ok`, else (or when the commit fails) rolls back, keeping the cause for the caller.
bool finish(ServiceDao& dao, bool ok, std::string* error)
{
    if (ok && dao.commit())
        return true;
    if (error)
        *error = dao.lastError();
    dao.rollback();
    return false;
}

bool begin(ServiceDao& dao, std::string* error)
{
    if (dao.beginTransaction())
        return true;
    if (error)
        *error = dao.lastError();
    return false;
}

} // namespace

std::string RecordTransactions::newGlobalId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::int64_t RecordTransactions::saveRecord(ServiceDao& dao, const RecordData& record, const std::vector<MeasureData>& measures,
                                   std::string* error)
{
    if (!begin(dao, error))
        return 0;
    const std::int64_t recordId = dao.addRecordForm(record);
    bool ok = recordId != 0 && dao.addRecordGlobalId({recordId, newGlobalId()});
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
        ok = dao.lastError().empty();
        for (auto measure = measures.begin(); ok && measure != measures.end(); ++measure)
            ok = dao.DeleteMeasureFormData(measure->dataId());
    }
    return finish(dao, ok, error);
}

} // namespace norvalis
