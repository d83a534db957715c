// Faults of the file system and of other connections: each is logged with its cause, crashes
// nothing, loses nothing committed, and the same object writes again once the fault is gone.
#include "storage/ServiceDao.h"

#include "tests/storage/DamagedPage.h"
#include "tests/storage/LogCapture.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/ReadOnlyFile.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/ScratchMount.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace norvalis::test {
namespace {

MeasureData capture(int number, std::size_t resultLength = 8)
{
    MeasureData measure = SampleData::capture(number);
    measure.setResult(std::string(resultLength, 'r'));
    return measure;
}

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ServiceDaoFaultTest : public ::testing::Test {
protected:
    // Rows committed before the fault, checked afterwards through an independent connection.
    void storeCommitted(ServiceDao& dao, int count = 3)
    {
        for (int i = 1; i <= count; ++i) {
            const int id = dao.addMeasureForm(capture(i));
            ASSERT_GT(id, 0);
            committed.push_back(id);
        }
    }
    void expectCommittedKept()
    {
        ServiceDao reader(documents.database(), ServiceDao::Access::ReadOnly);
        std::vector<std::int64_t> found;
        for (const MeasureData& measure : reader.findMeasureForm(true))
            found.push_back(measure.dataId());
        for (const int id : committed)
            EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << "lost row " << id;
        PeerConnection peer(documents.database());
        EXPECT_EQ(peer.scalar("PRAGMA integrity_check"), "ok");
    }

    TempDocuments documents;
    LogCapture log;
    std::vector<std::int64_t> committed;
};

TEST_F(ServiceDaoFaultTest, FileMadeReadOnlyWhileOpen)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "permission bits do not stop writes through a connection already open; "
                        "only root's immutable attribute does";
    ServiceDao dao;
    storeCommitted(dao);
    if (!setReadOnly(documents.database(), true))
        GTEST_SKIP() << "the file system here has no immutable attribute";
    EXPECT_EQ(dao.addMeasureForm(capture(9)), 0);
    EXPECT_FALSE(dao.updateMeasureForm("p", 1, committed[0]));
    EXPECT_TRUE(log.has({"数据操作失败", "(addMeasureForm)"}));
    EXPECT_FALSE(dao.lastError().empty());
    // The failed write's journal cannot be rolled back into a read-only file, so reads may
    // fail too until it is writable again; they must say so rather than show nothing.
    const size_t seen = dao.findMeasureForm(true).size();
    EXPECT_TRUE(seen == committed.size() || !dao.lastError().empty()) << seen;

    ASSERT_TRUE(setReadOnly(documents.database(), false));
    const int id = dao.addMeasureForm(capture(10));
    EXPECT_GT(id, committed.back());
    committed.push_back(id);
    expectCommittedKept();
}

// SQLite opens such a file read-only; the object must not stay read-only once it is writable.
TEST_F(ServiceDaoFaultTest, FileReadOnlyWhenOpened)
{
    {
        ServiceDao first;
        storeCommitted(first);
    }
    if (!setReadOnly(documents.database(), true))
        GTEST_SKIP() << "no way to make a file read-only for this user here";
    ServiceDao dao;
    EXPECT_EQ(dao.findMeasureForm(true).size(), committed.size());
    EXPECT_EQ(dao.addMeasureForm(capture(9)), 0);
    EXPECT_TRUE(log.has({"数据操作失败", "readonly database", "(addMeasureForm)"}));

    ASSERT_TRUE(setReadOnly(documents.database(), false));
    const int id = dao.addMeasureForm(capture(10));
    EXPECT_GT(id, 0);
    committed.push_back(id);
    expectCommittedKept();
}

TEST_F(ServiceDaoFaultTest, DirectoryWhereTheFileShouldBe)
{
    std::filesystem::create_directory(documents.database());
    ServiceDao dao;
    EXPECT_TRUE(log.has({"unable to open database file"}));
    EXPECT_TRUE(dao.findMeasureForm(true).empty());
    EXPECT_EQ(dao.addMeasureForm(capture(1)), 0);
    EXPECT_FALSE(dao.lastError().empty());
    EXPECT_TRUE(std::filesystem::is_directory(documents.database()));

    std::filesystem::remove(documents.database());
    const int id = dao.addMeasureForm(capture(2));
    EXPECT_GT(id, 0);
    committed.push_back(id);
    expectCommittedKept();
}

TEST_F(ServiceDaoFaultTest, FileThatIsNotADatabase)
{
    const std::string foreign = "Quarterly readings, do not delete\n" + std::string(5000, 'x');
    std::ofstream(documents.database(), std::ios::binary) << foreign;
    ServiceDao dao;
    EXPECT_TRUE(log.has({"数据操作失败", "file is not a database"}));
    EXPECT_EQ(dao.addMeasureForm(capture(1)), 0);
    EXPECT_TRUE(dao.findRecordForm().empty());
    EXPECT_EQ(dao.lastError(), "file is not a database");
    EXPECT_EQ(contents(documents.database()), foreign); // someone's file is never overwritten

    // The user moves the foreign file aside: the next capture creates a fresh database.
    std::filesystem::rename(documents.database(), documents.folder() / "moved-aside");
    const int id = dao.addMeasureForm(capture(2));
    EXPECT_GT(id, 0);
    committed.push_back(id);
    expectCommittedKept();
    EXPECT_EQ(contents(documents.folder() / "moved-aside"), foreign);
}

// A page damaged in the middle of a long list: the rows before it are handed over, then the
// read reports the damage; the vector form keeps the same rows.
TEST_F(ServiceDaoFaultTest, ReadFailingPartWayHandsOverTheRowsBeforeIt)
{
    constexpr int kRows = 400;
    struct Case {
        const char* name;
        std::function<void(ServiceDao&, int)> add;
        std::function<bool(ServiceDao&, std::vector<std::int64_t>&)> each;
        std::function<std::vector<std::int64_t>(ServiceDao&)> all;
    };
    const Case cases[] = {
        {"records", [](ServiceDao& dao, int i) { dao.addRecordForm(SampleData::record(std::string(200, 'p'), i)); },
         [](ServiceDao& dao, std::vector<std::int64_t>& ids) {
             return dao.forEachRecord([&ids](const RecordData& record) { ids.push_back(record.recordId()); });
         },
         [](ServiceDao& dao) {
             std::vector<std::int64_t> ids;
             for (const RecordData& record : dao.findRecordForm())
                 ids.push_back(record.recordId());
             return ids;
         }},
        {"measurements",
         [](ServiceDao& dao, int i) {
             MeasureData measure = capture(i, 200);
             measure.setRecordId(7);
             dao.addMeasureForm(measure);
         },
         [](ServiceDao& dao, std::vector<std::int64_t>& ids) {
             return dao.forEachMeasureOfId(7, [&ids](const MeasureData& measure) { ids.push_back(measure.dataId()); });
         },
         [](ServiceDao& dao) {
             std::vector<std::int64_t> ids;
             for (const MeasureData& measure : dao.findMeasureofId(7))
                 ids.push_back(measure.dataId());
             return ids;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(documents.database());
        {
            ServiceDao dao;
            for (int i = 1; i <= kRows; ++i)
                c.add(dao, i);
            std::vector<std::int64_t> ids;
            ASSERT_TRUE(c.each(dao, ids));
            ASSERT_EQ(ids.size(), static_cast<size_t>(kRows));
        }
        damageLastPage(documents.database());
        ServiceDao reader(documents.database(), ServiceDao::Access::ReadOnly);
        std::vector<std::int64_t> ids;
        EXPECT_FALSE(c.each(reader, ids));
        EXPECT_NE(reader.lastError().find("malformed"), std::string::npos) << reader.lastError();
        EXPECT_FALSE(ids.empty());
        EXPECT_LT(ids.size(), static_cast<size_t>(kRows));
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(c.all(reader), ids);
        EXPECT_FALSE(reader.lastError().empty());
    }
}

// Someone deletes or replaces the file while the live screen runs: the next capture must land in
// the file now at that path, not in the deleted one that vanishes when the connection closes.
TEST_F(ServiceDaoFaultTest, FileDeletedOrReplacedWhileOpen)
{
    ServiceDao dao;
    storeCommitted(dao, 1);
    ASSERT_TRUE(std::filesystem::remove(documents.database()));
    const int afterDelete = dao.addMeasureForm(capture(2));
    EXPECT_GT(afterDelete, 0);

    const std::filesystem::path copy = documents.folder() / "copy.sqlite";
    std::filesystem::copy_file(documents.database(), copy);
    std::filesystem::rename(copy, documents.database());
    const int afterReplace = dao.addMeasureForm(capture(3));
    EXPECT_GT(afterReplace, afterDelete);

    committed = {afterDelete, afterReplace};
    expectCommittedKept();
}

TEST_F(ServiceDaoFaultTest, DatabaseLockedByAnotherConnection)
{
    ServiceDao dao;
    storeCommitted(dao);
    dao.setBusyTimeout(50);
    PeerConnection other(documents.database());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE; INSERT INTO recordfrom (projectname) VALUES ('other')"));

    EXPECT_EQ(dao.addMeasureForm(capture(9)), 0);
    EXPECT_TRUE(log.has({"数据操作失败", "database is locked", "(addMeasureForm)"}));
    EXPECT_FALSE(dao.beginTransaction());
    EXPECT_TRUE(dao.findRecordForm().empty());
    EXPECT_EQ(dao.lastError(), "database is locked");

    ASSERT_TRUE(other.exec("COMMIT"));
    const int id = dao.addMeasureForm(capture(10));
    EXPECT_GT(id, 0);
    committed.push_back(id);
    EXPECT_EQ(dao.findRecordFormCount(), 1);
    expectCommittedKept();
}

// A write that meets another connection's short lock waits for it instead of failing.
TEST_F(ServiceDaoFaultTest, WriteWaitsForAnotherConnectionsLock)
{
    ServiceDao dao;
    storeCommitted(dao, 1);
    std::promise<void> locked;
    std::thread holder([&] {
        PeerConnection other(documents.database());
        other.exec("BEGIN EXCLUSIVE");
        locked.set_value();
        // Nothing shows when the other write starts waiting; hold the lock a little while.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.exec("COMMIT");
    });
    locked.get_future().wait();
    const int id = dao.addMeasureForm(capture(2));
    holder.join();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(log.lines().empty());
}

// Rows of 2 KB into a 160 KB file system until it is full, then room again.
TEST_F(ServiceDaoFaultTest, DiskFull)
{
    const std::filesystem::path folder = documents.folder();
    ScratchMount scratch(folder, 160 * 1024);
    RecordProperty("full_disk", scratch.mounted() ? "tmpfs" : "max_page_count");
    ServiceDao dao;
    storeCommitted(dao);
    if (!scratch.mounted()) {
        // No small file system to fill here: SQLite's page limit stands in for it.
        ASSERT_TRUE(dao.execSql("PRAGMA max_page_count = 40"));
    }
    int failed = 0;
    for (int i = 0; i < 1000 && !failed; ++i) {
        const int id = dao.addMeasureForm(capture(100 + i, 2000));
        if (id > 0)
            committed.push_back(id);
        else
            failed = i + 1;
    }
    ASSERT_GT(failed, 0) << "the disk never filled";
    EXPECT_TRUE(log.has({"数据操作失败", "database or disk is full", "(addMeasureForm)"}));
    EXPECT_EQ(dao.findMeasureForm(true).size(), committed.size());

    if (scratch.mounted())
        ASSERT_TRUE(scratch.resize(4 * 1024 * 1024));
    else
        ASSERT_TRUE(dao.execSql("PRAGMA max_page_count = 1073741823"));
    const int id = dao.addMeasureForm(capture(9999, 2000));
    EXPECT_GT(id, 0);
    committed.push_back(id);
    expectCommittedKept();
}

// SQLite may roll a whole transaction back when the disk fills. The save form's later statements
// must not then commit one by one, attaching measurements to a record that was never stored.
TEST_F(ServiceDaoFaultTest, DiskFullInsideATransactionLeavesNoHalfSavedRecord)
{
    ServiceDao dao;
    storeCommitted(dao);
    ASSERT_TRUE(dao.execSql("PRAGMA max_page_count = 8"));

    ASSERT_TRUE(dao.beginTransaction());
    const int recordId = dao.addRecordForm(SampleData::record("p", 3));
    ASSERT_GT(recordId, 0);
    EXPECT_EQ(dao.addMeasureForm(capture(9, 200000)), 0);
    EXPECT_TRUE(log.has({"数据操作失败", "database or disk is full"}));
    // A caller that goes on after the failure and checks only the commit.
    for (const int id : committed)
        dao.updateMeasureForm("p", recordId, id);
    if (!dao.commit()) {
        EXPECT_TRUE(dao.rollback()) << dao.lastError();
    }

    const bool saved = dao.findRecordFormCount() == 1;
    for (const MeasureData& measure : dao.findMeasureForm(true))
        EXPECT_EQ(measure.recordId(), saved ? recordId : 0) << "measurement " << measure.dataId();
    EXPECT_EQ(dao.findMeasureForm(false).size(), saved ? 0u : committed.size());

    ASSERT_TRUE(dao.execSql("PRAGMA max_page_count = 1073741823"));
    EXPECT_GT(dao.addMeasureForm(capture(10)), 0);
}

} // namespace
} // namespace norvalis::test
