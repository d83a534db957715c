// Saving and deleting a record each commit whole or not at all, on a real database file; the
// faults come from triggers and file attributes set by an independent connection.
#include "storage/RecordTransactions.h"

#include "storage/ServiceDao.h"
#include "tests/storage/LogCapture.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/ReadOnlyFile.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

class RecordTransactionsTest : public ::testing::Test {
protected:
    // Three unsaved captures, as the live screen stores them.
    std::vector<MeasureData> captureThree(ServiceDao& dao)
    {
        for (int i = 1; i <= 3; ++i)
            EXPECT_GT(dao.addMeasureForm(SampleData::capture(i)), 0);
        return dao.findMeasureForm(false);
    }
    // The whole content of both tables, to show that a failed unit changed nothing.
    std::string snapshot()
    {
        PeerConnection peer(documents.database());
        return peer.scalar("SELECT group_concat(row, '|') FROM (SELECT dataId || ',' || recordId || ',' || recordName AS row "
                           "FROM measurefrom UNION ALL SELECT 'r' || dataId || ',' || projectname FROM recordfrom)");
    }

    TempDocuments documents;
    LogCapture log;
};

TEST_F(RecordTransactionsTest, SaveAttachesEveryMeasurementToTheNewRecord)
{
    ServiceDao dao;
    ASSERT_GT(dao.addRecordForm(SampleData::record("older", 0)), 0);
    const std::vector<MeasureData> unsaved = captureThree(dao);
    ASSERT_EQ(unsaved.size(), 3u);

    const std::int64_t id = RecordTransactions::saveRecord(dao, SampleData::record("Plant", 3), unsaved);
    ASSERT_EQ(id, 2);
    EXPECT_TRUE(dao.findMeasureForm(false).empty());
    const std::vector<MeasureData> attached = dao.findMeasureofId(id);
    ASSERT_EQ(attached.size(), 3u);
    for (const MeasureData& measure : attached)
        EXPECT_EQ(measure.recordName(), "Plant");
    EXPECT_EQ(dao.findRecordofId(id).at(0).samples(), 3);
}

// The id the team database knows a record by: made with the record, kept when it is deleted
// (so the server can be told), never replaced.
TEST_F(RecordTransactionsTest, ASavedRecordGetsAGlobalIdThatOutlivesIt)
{
    ServiceDao dao;
    const std::int64_t first = RecordTransactions::saveRecord(dao, SampleData::record("One", 0), {});
    const std::int64_t second = RecordTransactions::saveRecord(dao, SampleData::record("Two", 0), {});
    const std::vector<RecordGlobalId> ids = dao.findRecordGlobalIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].recordId, first);
    EXPECT_EQ(ids[1].recordId, second);
    EXPECT_NE(ids[0].globalId, ids[1].globalId);
    for (const RecordGlobalId& id : ids)
        EXPECT_TRUE(std::regex_match(id.globalId, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << "a random (version 4) UUID, lower-case, without braces: " << id.globalId;

    ASSERT_TRUE(RecordTransactions::deleteRecord(dao, first));
    EXPECT_TRUE(dao.addRecordGlobalId({second, "00000000-0000-4000-8000-000000000000"}));
    EXPECT_EQ(dao.findRecordGlobalIds(), ids);
}

// Ids made on many machines must never meet: every one of a thousand is new, and every digit
// that is not the version or the variant takes many values.
TEST(RecordGlobalIds, AreRandom)
{
    std::set<std::string> ids;
    std::vector<std::set<char>> digits(36);
    for (int i = 0; i < 1000; ++i) {
        const std::string id = RecordTransactions::newGlobalId();
        ASSERT_EQ(id.size(), 36u) << id;
        ids.insert(id);
        for (std::size_t at = 0; at < id.size(); ++at)
            digits[at].insert(id[at]);
    }
    EXPECT_EQ(ids.size(), 1000u);
    for (std::size_t at = 0; at < digits.size(); ++at) {
        const std::size_t expected = at == 8 || at == 13 || at == 18 || at == 23 || at == 14 ? 1 : at == 19 ? 4 : 16;
        EXPECT_EQ(digits[at].size(), expected) << "digit " << at;
    }
}

// Two windows' save forms on one database, each with the unsaved rows it read: the first save
// takes them; the second, whose rows are no longer unsaved when its transaction runs, fails
// whole and leaves the first record its measurements.
TEST_F(RecordTransactionsTest, ASaveNeverTakesMeasurementsAnotherSaveAttached)
{
    ServiceDao windowA;
    ServiceDao windowB;
    const std::vector<MeasureData> seenByA = captureThree(windowA);
    const std::vector<MeasureData> seenByB = windowB.findMeasureForm(false);
    ASSERT_EQ(seenByB.size(), 3u);

    const std::int64_t first = RecordTransactions::saveRecord(windowA, SampleData::record("A", 3), seenByA);
    ASSERT_GT(first, 0);
    const std::string before = snapshot();
    std::string error;
    EXPECT_EQ(RecordTransactions::saveRecord(windowB, SampleData::record("B", 3), seenByB, &error), 0);
    EXPECT_NE(error.find("is no longer unsaved"), std::string::npos) << error;
    EXPECT_EQ(snapshot(), before) << "no record B, and A keeps its rows";
    EXPECT_EQ(windowA.findMeasureofId(first).size(), 3u);

    // One row taken meanwhile is enough to refuse the rest too.
    const std::vector<MeasureData> next = captureThree(windowB);
    ASSERT_EQ(next.size(), 3u);
    ASSERT_TRUE(windowA.updateMeasureForm("A", first, next[1].dataId()));
    const std::string partly = snapshot();
    EXPECT_EQ(RecordTransactions::saveRecord(windowB, SampleData::record("B", 3), next), 0);
    EXPECT_EQ(snapshot(), partly);
}

// Another writer's record lands right after ours (a trigger stands in for it): the new id is
// the one our own insert returned, not the newest row in the table.
TEST_F(RecordTransactionsTest, TheNewIdIsTheInsertsOwnEvenWhenAnotherRowFollows)
{
    ServiceDao dao;
    const std::vector<MeasureData> unsaved = captureThree(dao);
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("CREATE TRIGGER other_writer AFTER INSERT ON recordfrom WHEN NEW.projectname = 'Plant' "
                          "BEGIN INSERT INTO recordfrom (projectname) VALUES ('someone else'); END"))
        << peer.error();

    const std::int64_t id = RecordTransactions::saveRecord(dao, SampleData::record("Plant", 3), unsaved);
    ASSERT_GT(id, 0);
    EXPECT_EQ(dao.findRecordofId(id).at(0).projectName(), "Plant");
    EXPECT_EQ(dao.findRecordForm().back().projectName(), "someone else");
    EXPECT_EQ(dao.findMeasureofId(id).size(), 3u);
}

TEST_F(RecordTransactionsTest, ASaveThatFailsHalfWayLeavesNoRecordAndTheMeasurementsUnsaved)
{
    ServiceDao dao;
    const std::vector<MeasureData> unsaved = captureThree(dao);
    PeerConnection peer(documents.database());
    // The third attachment fails, after the record row and two attachments were written.
    ASSERT_TRUE(peer.exec("CREATE TRIGGER refuse BEFORE UPDATE ON measurefrom WHEN OLD.dataId = "
                          + std::to_string(unsaved[2].dataId()) + " BEGIN SELECT RAISE(ABORT, 'refused by test'); END"))
        << peer.error();
    const std::string before = snapshot();

    std::string error;
    EXPECT_EQ(RecordTransactions::saveRecord(dao, SampleData::record("Plant", 3), unsaved, &error), 0);
    EXPECT_NE(error.find("refused by test"), std::string::npos) << error;
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dao.findMeasureForm(false).size(), 3u);

    // The same object saves once the obstacle is gone; the id the failed insert took is not reused
    // by anything that reached the file.
    ASSERT_TRUE(peer.exec("DROP TRIGGER refuse"));
    const std::int64_t id = RecordTransactions::saveRecord(dao, SampleData::record("Plant", 3), unsaved);
    EXPECT_GT(id, 0);
    EXPECT_EQ(dao.findMeasureofId(id).size(), 3u);
}

TEST_F(RecordTransactionsTest, ASaveToAReadOnlyFileChangesNothing)
{
    std::vector<MeasureData> unsaved;
    {
        ServiceDao dao;
        unsaved = captureThree(dao);
    }
    const std::string before = snapshot();
    if (!setReadOnly(documents.database(), true))
        GTEST_SKIP() << "no way to make a file read-only for this user here";
    ServiceDao dao;
    std::string error;
    const std::int64_t id = RecordTransactions::saveRecord(dao, SampleData::record("Plant", 3), unsaved, &error);
    ASSERT_TRUE(setReadOnly(documents.database(), false));
    EXPECT_EQ(id, 0);
    EXPECT_NE(error.find("readonly"), std::string::npos) << error;
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RecordTransactionsTest, DeleteRemovesTheRecordAndItsMeasurementsOnly)
{
    ServiceDao dao;
    const std::int64_t first = RecordTransactions::saveRecord(dao, SampleData::record("first", 3), captureThree(dao));
    const std::int64_t second = RecordTransactions::saveRecord(dao, SampleData::record("second", 3), captureThree(dao));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(dao.addMeasureForm(SampleData::capture(9)), 0); // unsaved, stays

    EXPECT_TRUE(RecordTransactions::deleteRecord(dao, first));
    EXPECT_TRUE(dao.findRecordofId(first).empty());
    EXPECT_TRUE(dao.findMeasureofId(first).empty());
    EXPECT_EQ(dao.findRecordForm().size(), 1u);
    EXPECT_EQ(dao.findMeasureofId(second).size(), 3u);
    EXPECT_EQ(dao.findMeasureForm(false).size(), 1u);
    // Deleting a record that is gone succeeds and changes nothing.
    EXPECT_TRUE(RecordTransactions::deleteRecord(dao, first));
    EXPECT_EQ(dao.findMeasureForm(true).size(), 4u);
}

TEST_F(RecordTransactionsTest, ADeleteThatFailsHalfWayKeepsTheRecordWithAllItsMeasurements)
{
    ServiceDao dao;
    const std::int64_t id = RecordTransactions::saveRecord(dao, SampleData::record("Plant", 3), captureThree(dao));
    ASSERT_GT(id, 0);
    const std::int64_t last = dao.findMeasureofId(id).back().dataId();
    PeerConnection peer(documents.database());
    ASSERT_TRUE(peer.exec("CREATE TRIGGER keep BEFORE DELETE ON measurefrom WHEN OLD.dataId = " + std::to_string(last)
                          + " BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    const std::string before = snapshot();

    std::string error;
    EXPECT_FALSE(RecordTransactions::deleteRecord(dao, id, &error));
    EXPECT_NE(error.find("refused by test"), std::string::npos) << error;
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dao.findMeasureofId(id).size(), 3u);
}

} // namespace
} // namespace norvalis::test
