// ServiceDao against real database files in temporary documents folders.
#include "storage/ServiceDao.h"

#include "tests/storage/LogCapture.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

// Only the two names vary; the other fields come from SampleData::capture(1). Left at its default,
// the record name is empty, which is what findMeasureForm(false) takes as unsaved.
MeasureData capture(const std::string& name, const std::string& recordName = "")
{
    MeasureData measure = SampleData::capture(1);
    measure.setDataName(name);
    measure.setRecordName(recordName);
    return measure;
}

RecordData session(const std::string& projectName, int samples)
{
    return SampleData::record(projectName, samples);
}

// Keeps the order of the query's result, so comparing with a list of ids checks the order of the
// rows as well as which rows came back.
std::vector<std::int64_t> dataIds(const std::vector<MeasureData>& measures)
{
    std::vector<std::int64_t> ids;
    for (const MeasureData& measure : measures)
        ids.push_back(measure.dataId());
    return ids;
}

// The order of the two members matters. TempDocuments must redirect the documents folder before
// ServiceDao's default constructor picks its file, and since members are destroyed in reverse, the
// dao goes before the folder is removed. GoogleTest builds a new fixture for each test, so each
// starts with its own empty database.
class ServiceDaoTest : public ::testing::Test {
protected:
    TempDocuments documents;
    ServiceDao dao;
};

TEST_F(ServiceDaoTest, CreatesTheFileInTheDocumentsFolderWithEmptyTables)
{
    EXPECT_TRUE(dao.isOpen());
    EXPECT_EQ(dao.file(), documents.database());
    EXPECT_TRUE(std::filesystem::is_regular_file(documents.database()));
    EXPECT_TRUE(dao.createTable()); // start-up runs it again on the first launch: harmless
    EXPECT_EQ(dao.findRecordFormCount(), 0);
    EXPECT_TRUE(dao.findRecordForm().empty());
    EXPECT_TRUE(dao.findMeasureForm(true).empty());
}

// Every field distinct, so a swapped or shifted column shows.
TEST_F(ServiceDaoTest, MeasurementReadsBackFieldByField)
{
    MeasureData stored;
    stored.setRecordId(7);
    stored.setDataName("S_3");
    stored.setFunction("LOOP L-PE");
    stored.setParameters("230V 50Hz");
    stored.setResult("0.42Ω 548A");
    stored.setDateTime("2014-05-12 10:20:30");
    // A single space is not the empty text, so trimming on the way in or out would show here.
    stored.setComments(" ");
    stored.setRecordName("Plant room");
    const int id = dao.addMeasureForm(stored);
    ASSERT_GT(id, 0);

    // The id exists only after the insert, so it is put into the expected object before the two
    // are compared as wholes.
    stored.setDataId(id);
    const std::vector<MeasureData> found = dao.findMeasureofDataId(id);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], stored);
}

TEST_F(ServiceDaoTest, RecordReadsBackFieldByField)
{
    RecordData stored = session("Substation 4", 12);
    const int id = dao.addRecordForm(stored);
    ASSERT_GT(id, 0);

    stored.setRecordId(id);
    const std::vector<RecordData> found = dao.findRecordofId(id);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], stored);
    // The list query has to build the same object as the lookup by id, so both are checked against
    // the one stored.
    ASSERT_EQ(dao.findRecordForm().size(), 1u);
    EXPECT_EQ(dao.findRecordForm()[0], stored);
}

TEST_F(ServiceDaoTest, TextsAreStoredExactly)
{
    // Each text would break a different shortcut: quotes and a closing parenthesis break SQL put
    // together as text, percent signs and ?1 or :name look like placeholders, and the long ones
    // break fixed buffers. The NUL text gives its length of 10 (3 + 1 + 6) because a string made
    // from the bare literal would stop after "nul". The bytes that are not valid UTF-8 must come
    // back unrepaired.
    const std::vector<std::string> texts = {
        "O'Brien's \"main\" board",
        "100% %d %s %@ ?1 :name",
        "Ω µ ° → 絶縁",
        "x'); DROP TABLE measurefrom; --",
        std::string(45, 'c'),
        std::string(10000, 'q') + "end",
        std::string("nul\0inside", 10),
        "bad \xff\xfe utf-8 \xc3",
        "",
    };
    for (const std::string& text : texts) {
        // Cut to 40 characters, so that a failure on the text of 10003 characters does not flood
        // the output.
        SCOPED_TRACE(text.substr(0, 40));
        MeasureData measure = capture(text, text);
        measure.setResult(text);
        const int dataId = dao.addMeasureForm(measure);
        ASSERT_GT(dataId, 0);
        const std::vector<MeasureData> measures = dao.findMeasureofDataId(dataId);
        ASSERT_EQ(measures.size(), 1u);
        EXPECT_EQ(measures[0].dataName(), text);
        EXPECT_EQ(measures[0].result(), text);
        EXPECT_EQ(measures[0].recordName(), text);

        RecordData record = session(text, 1);
        record.setCompany(text);
        const int recordId = dao.addRecordForm(record);
        ASSERT_GT(recordId, 0);
        const std::vector<RecordData> records = dao.findRecordofId(recordId);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].projectName(), text);
        EXPECT_EQ(records[0].company(), text);
    }
    // Nine texts, one record each, so the count must be 9 with no round lost or stored twice.
    EXPECT_EQ(dao.findRecordFormCount(), static_cast<int>(texts.size()));
}

TEST_F(ServiceDaoTest, UnknownIdsGiveEmptyResults)
{
    ASSERT_GT(dao.addRecordForm(session("p", 0)), 0);
    ASSERT_GT(dao.addMeasureForm(capture("S_1")), 0);
    // A negative id, one beyond the rows present, and the largest int.
    for (const int id : {-1, 999, 2147483647}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(dao.findRecordofId(id).empty());
        EXPECT_TRUE(dao.findMeasureofDataId(id).empty());
        EXPECT_TRUE(dao.findMeasureofId(id).empty());
        // Deleting an id that has no row counts as success. The result therefore tells whether the
        // statement ran, not whether a row went away, and lastError stays empty.
        EXPECT_TRUE(dao.DeleteMeasureFormData(id));
        EXPECT_TRUE(dao.DeleteRecordFormData(id));
        EXPECT_EQ(dao.lastError(), "");
    }
    // The two rows made at the start must outlast all the deletes above.
    EXPECT_EQ(dao.findRecordFormCount(), 1);
    EXPECT_EQ(dao.findMeasureForm(true).size(), 1u);
}

// Unsaved means a record name of exactly no characters. The name " " already counts as saved,
// which matters because a record can be saved under a blank project name.
TEST_F(ServiceDaoTest, OnlyEmptyRecordNameIsUnsaved)
{
    const int unsaved1 = dao.addMeasureForm(capture("S_1", ""));
    const int blank = dao.addMeasureForm(capture("S_2", " "));
    const int named = dao.addMeasureForm(capture("S_3", "Plant"));
    const int unsaved2 = dao.addMeasureForm(capture("S_4", ""));
    // A second connection writes the row directly, to get a NULL record name into the table.
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("INSERT INTO measurefrom (recordId, recordName) VALUES (0, NULL)")) << peer.error();

    // The NULL row is left out of the unsaved ones, although its name reads back as the empty text
    // below.
    EXPECT_EQ(dataIds(dao.findMeasureForm(false)), (std::vector<std::int64_t>{unsaved1, unsaved2}));
    const std::vector<MeasureData> all = dao.findMeasureForm(true);
    ASSERT_EQ(all.size(), 5u);
    // The peer's insert came right after unsaved2, so its row has the next id and ends the list.
    EXPECT_EQ(dataIds(all), (std::vector<std::int64_t>{unsaved1, blank, named, unsaved2, unsaved2 + 1}));
    // NULL texts of a row written elsewhere read as the empty text.
    EXPECT_EQ(all[4].recordName(), "");
    EXPECT_EQ(all[4].dataName(), "");
}

// The newest row is the one deleted because that is the case that can go wrong: by default SQLite
// gives a new row the highest id present plus one. With ids 1 and 2 and 2 deleted, the next would
// be 2 again, and anything still holding the old id would point at the wrong record.
TEST_F(ServiceDaoTest, IdsAreNeverReusedAfterADelete)
{
    const int first = dao.addRecordForm(session("a", 1));
    const int newest = dao.addRecordForm(session("b", 1));
    ASSERT_TRUE(dao.DeleteRecordFormData(newest));
    const int next = dao.addRecordForm(session("c", 1));
    EXPECT_GT(next, newest);
    const std::vector<RecordData> records = dao.findRecordForm();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].recordId(), first);
    EXPECT_EQ(records.back().recordId(), next);
    EXPECT_EQ(records.back().projectName(), "c");

    const int measure = dao.addMeasureForm(capture("S_1"));
    ASSERT_TRUE(dao.DeleteMeasureFormData(measure));
    EXPECT_GT(dao.addMeasureForm(capture("S_1")), measure);
    // A new object on the same file continues the sequence too.
    ServiceDao later;
    EXPECT_GT(later.addRecordForm(session("d", 1)), next);
}

// The save form's unit: a record and the attaching of every unsaved measurement, all or nothing.
TEST_F(ServiceDaoTest, SavingARecordAttachesItsMeasurementsInOneTransaction)
{
    // A braced list is evaluated left to right, so the ids are in the order of insertion, which
    // the comparisons with dataIds below rely on.
    const std::vector<std::int64_t> ids = {dao.addMeasureForm(capture("S_1")), dao.addMeasureForm(capture("S_2")),
                                  dao.addMeasureForm(capture("S_3"))};

    ASSERT_TRUE(dao.beginTransaction());
    const int dropped = dao.addRecordForm(session("Dropped", 3));
    for (const int id : ids)
        ASSERT_TRUE(dao.updateMeasureForm("Dropped", dropped, id));
    // Takes back the record and the three attachments together. The measurements were inserted
    // before the transaction began, so they stay and are unsaved again.
    ASSERT_TRUE(dao.rollback());
    EXPECT_EQ(dao.findRecordFormCount(), 0);
    EXPECT_EQ(dataIds(dao.findMeasureForm(false)), ids);

    ASSERT_TRUE(dao.beginTransaction());
    // The project name is one space, and attaching under it must still take the measurements off
    // the unsaved list.
    const int recordId = dao.addRecordForm(session(" ", 3));
    ASSERT_GT(recordId, 0); // a rolled-back id was never handed out
    for (const int id : ids)
        ASSERT_TRUE(dao.updateMeasureForm(" ", recordId, id));
    ASSERT_TRUE(dao.commit());

    EXPECT_TRUE(dao.findMeasureForm(false).empty());
    const std::vector<MeasureData> attached = dao.findMeasureofId(recordId);
    EXPECT_EQ(dataIds(attached), ids);
    for (const MeasureData& measure : attached) {
        EXPECT_EQ(measure.recordId(), recordId);
        EXPECT_EQ(measure.recordName(), " ");
    }
    EXPECT_FALSE(dao.commit()); // no transaction open any more
    // The refused commit also has to leave its reason behind.
    EXPECT_FALSE(dao.lastError().empty());
}

TEST_F(ServiceDaoTest, DeletingARecordWithItsMeasurementsLeavesTheOthers)
{
    const int keep = dao.addRecordForm(session("keep", 1));
    const int kept = dao.addMeasureForm(capture("S_1", "keep"));
    // The name given to capture() does not link the measurement to the record; findMeasureofId
    // goes by the record id that is set here.
    ASSERT_TRUE(dao.updateMeasureForm("keep", keep, kept));
    const int gone = dao.addRecordForm(session("gone", 2));
    // S_1 is also the name of the kept measurement, so a delete that went by name instead of id
    // would show.
    for (const char* name : {"S_1", "S_2"})
        ASSERT_TRUE(dao.updateMeasureForm("gone", gone, dao.addMeasureForm(capture(name))));

    // The record and its measurements are deleted by separate calls; the transaction makes them
    // take effect together at the commit.
    ASSERT_TRUE(dao.beginTransaction());
    ASSERT_TRUE(dao.DeleteRecordFormData(gone));
    // The range-for runs the query once, before the first delete, and then walks that result.
    for (const MeasureData& measure : dao.findMeasureofId(gone))
        ASSERT_TRUE(dao.DeleteMeasureFormData(measure.dataId()));
    ASSERT_TRUE(dao.commit());

    EXPECT_TRUE(dao.findRecordofId(gone).empty());
    EXPECT_TRUE(dao.findMeasureofId(gone).empty());
    ASSERT_EQ(dao.findRecordForm().size(), 1u);
    EXPECT_EQ(dao.findRecordForm()[0].recordId(), keep);
    EXPECT_EQ(dataIds(dao.findMeasureofId(keep)), std::vector<std::int64_t>{kept});
}

// The live screen, the record list and the save form each hold a connection to the same file.
TEST_F(ServiceDaoTest, ObjectsOnTheSameFileSeeEachOthersWrites)
{
    // Opened by the default constructor, so it finds the same file through the redirected
    // documents folder.
    ServiceDao list;
    const int id = dao.addMeasureForm(capture("S_1"));
    ASSERT_EQ(list.findMeasureForm(false).size(), 1u);
    // No record 5 was ever added: attaching writes the id and name without needing the record's
    // row.
    ASSERT_TRUE(list.updateMeasureForm("p", 5, id));
    EXPECT_TRUE(dao.findMeasureForm(false).empty());
    EXPECT_EQ(dao.findMeasureofId(5).size(), 1u);
}

TEST_F(ServiceDaoTest, ReadOnlyAccessReadsButNeverWritesOrCreates)
{
    const int id = dao.addRecordForm(session("p", 1));
    // Taken before the reader opens, so the comparison below covers the opening as well as the
    // refused writes.
    const auto before = std::filesystem::last_write_time(documents.database());
    LogCapture log;
    ServiceDao reader(documents.database(), ServiceDao::Access::ReadOnly);
    ASSERT_TRUE(reader.isOpen());
    ASSERT_EQ(reader.findRecordofId(id).size(), 1u);
    // Zero stands for a failed insert, as real ids are above zero.
    EXPECT_EQ(reader.addRecordForm(session("q", 1)), 0);
    EXPECT_FALSE(reader.DeleteRecordFormData(id));
    EXPECT_TRUE(log.has({"数据操作失败", "readonly"}));
    EXPECT_EQ(dao.findRecordFormCount(), 1);
    EXPECT_EQ(std::filesystem::last_write_time(documents.database()), before);

    const std::filesystem::path missing = documents.folder() / "missing.sqlite";
    // Opening a missing file read-only must not create it. The object can still be called: its
    // queries give empty results and lastError holds the reason.
    ServiceDao absent(missing, ServiceDao::Access::ReadOnly);
    EXPECT_FALSE(absent.isOpen());
    EXPECT_TRUE(absent.findRecordForm().empty());
    EXPECT_FALSE(absent.lastError().empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(log.has({"数据库创建失败", "unable to open", "missing.sqlite"}));
}

} // namespace
} // namespace norvalis::test
