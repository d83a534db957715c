// Files whose tables are not the measurement tables, 64-bit ids, and the modes of what is created.
#include "storage/ServiceDao.h"

#include "tests/storage/LogCapture.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/SampleData.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace norvalis::test {
namespace {

// Reads the raw bytes, whitespace included, so two calls can be compared for an unchanged file. A
// file that cannot be opened reads as an empty string.
std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Permission bits without the file type. A failed stat gives 0, so a missing file cannot pass a
// check for 0600.
unsigned mode(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old. The
    // mask belongs to the whole process, hence the restore in the destructor.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(ServiceDaoSchemaTest, TablesWithOtherColumnsAreRefusedByEveryReaderAndWriterAndLeftAsTheyAre)
{
    // One unfit table: its name, the statement that creates it, and the full error text, which is
    // compared exactly, column order included.
    struct Foreign {
        const char* table;
        const char* sql;
        const char* message;
    };
    // Three ways to differ: an extra column in second place, which shifts those after it, columns
    // missing, and an extra column at the very end.
    const Foreign cases[] = {
        {"measurefrom", "CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT, inserted TEXT, recordId INTEGER, "
         "dataName, function, parameters, result, dateTime, comments, recordName)",
         "not a measurement database: table measurefrom has columns dataId, inserted, recordId, dataName, "
         "function, parameters, result, dateTime, comments, recordName"},
        {"measurefrom", "CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY, recordId INTEGER, dataName TEXT)",
         "not a measurement database: table measurefrom has columns dataId, recordId, dataName"},
        {"recordfrom", "CREATE TABLE recordfrom (dataId INTEGER PRIMARY KEY, company, operators, addres, startTime, endTime, "
         "dates, samples, serial, projectname, extra)",
         "not a measurement database: table recordfrom has columns dataId, company, operators, addres, "
         "startTime, endTime, dates, samples, serial, projectname, extra"},
    };
    for (const Foreign& foreign : cases) {
        TempDocuments documents;
        // An empty file is a valid empty SQLite database, so the peer can create its table in it.
        std::ofstream(documents.database()).close();
        {
            PeerConnection peer(documents.database());
            ASSERT_TRUE(peer.exec(foreign.sql)) << peer.error();
            // Row 1 gives the delete below a real target; a delete that got through would change
            // the file.
            ASSERT_TRUE(peer.exec("INSERT INTO " + std::string(foreign.table) + " (dataId) VALUES (1)"));
        }
        // Taken once the peer has closed, so its table and row are already in the bytes that the
        // final comparison uses.
        const std::string before = contents(documents.database());
        LogCapture log;
        for (const auto access : {ServiceDao::Access::ReadWrite, ServiceDao::Access::ReadOnly}) {
            ServiceDao dao(documents.database(), access);
            EXPECT_FALSE(dao.isOpen()) << foreign.sql;
            EXPECT_TRUE(dao.findMeasureForm(true).empty());
            EXPECT_TRUE(dao.findRecordForm().empty());
            EXPECT_EQ(dao.lastError(), foreign.message);
            EXPECT_EQ(dao.addMeasureForm(SampleData::capture(1)), 0);
            EXPECT_EQ(dao.addRecordForm(SampleData::record("p", 1)), 0);
            EXPECT_FALSE(dao.DeleteMeasureFormData(1));
            // Only the read-write object must still report the column mismatch after the refused
            // writes; for the read-only one the refusal itself is enough.
            if (access == ServiceDao::Access::ReadWrite) {
                EXPECT_EQ(dao.lastError(), foreign.message);
            }
        }
        EXPECT_TRUE(log.has({"数据库创建失败", foreign.message, documents.database().string()}));
        EXPECT_EQ(contents(documents.database()), before) << foreign.sql;
    }
}

// Takes one large id through find, insert, update and delete, as a cut to 32 bits could happen in
// any of them.
TEST(ServiceDaoSchemaTest, IdsBeyondThirtyTwoBitsReadBackWhole)
{
    TempDocuments documents;
    ServiceDao dao;
    // 2^33 + 5 is 8589934597; cut to 32 bits it would become 5, a plausible but wrong id.
    constexpr std::int64_t big = (std::int64_t{1} << 33) + 5;
    {
        PeerConnection peer(documents.database());
        // The dao opened above has already created both tables. Explicit ids reach this range
        // without billions of inserts.
        ASSERT_TRUE(peer.exec("INSERT INTO recordfrom (dataId, projectname) VALUES (" + std::to_string(big) + ", 'p')"));
        ASSERT_TRUE(peer.exec("INSERT INTO measurefrom (dataId, recordId, dataName) VALUES (" + std::to_string(big)
                              + ", " + std::to_string(big) + ", 'S_1')"));
    }
    const auto records = dao.findRecordofId(big);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].recordId(), big);
    const auto measures = dao.findMeasureofId(big);
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures[0].dataId(), big);
    // AUTOINCREMENT continues after the largest id used so far, here the peer's row, so the new id
    // is 8589934598.
    EXPECT_EQ(dao.addMeasureForm(SampleData::capture(2)), big + 1);
    // Attaches the new capture to the big record, so the count for that record goes from one to
    // two.
    EXPECT_TRUE(dao.updateMeasureForm("p", big, big + 1));
    EXPECT_EQ(dao.findMeasureofId(big).size(), 2u);
    EXPECT_TRUE(dao.DeleteMeasureFormData(big + 1));
    EXPECT_EQ(dao.findMeasureofDataId(big + 1).size(), 0u);
}

// A writer adds the recordId index to a file made without it (by an older version or another
// program), so a record's measurements are found without a full scan; a read-only opener
// changes nothing.
TEST(ServiceDaoSchemaTest, AWriterIndexesTheRecordIdOfAFileWithoutItAndAReaderDoesNot)
{
    TempDocuments documents;
    std::ofstream(documents.database()).close();
    {
        PeerConnection peer(documents.database());
        // Only measurefrom exists, with the expected columns. The reader below must accept the
        // file and report no error although recordfrom is absent.
        ASSERT_TRUE(peer.exec("CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,recordId INTEGER, "
                              "dataName varchar(30), function varchar(30), parameters varchar(30), result varchar(30), "
                              "dateTime varchar(30), comments varchar(30), recordName varchar(30))"));
    }
    // Opens a new connection for each call, so the answer comes from the file as it stands at that
    // moment.
    const auto indexes = [&] {
        PeerConnection peer(documents.database());
        // Indexes that SQLite makes by itself for constraints have no sql text and are left out.
        return peer.scalar("SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'measurefrom' "
                           "AND sql IS NOT NULL");
    };
    {
        ServiceDao reader(documents.database(), ServiceDao::Access::ReadOnly);
        EXPECT_TRUE(reader.findMeasureofId(1).empty());
        EXPECT_TRUE(reader.lastError().empty()) << reader.lastError();
    }
    EXPECT_EQ(indexes(), "");

    ServiceDao dao(documents.database());
    ASSERT_TRUE(dao.isOpen());
    // Nothing has been queried or written through this object yet, so opening alone must have
    // added the index.
    EXPECT_EQ(indexes(), "measurefrom_recordId");
    EXPECT_TRUE(dao.findMeasureofId(1).empty());
}

TEST(ServiceDaoSchemaTest, TheDatabaseAndFolderAreCreatedForTheirOwnerOnlyWhateverTheUmask)
{
    // With a mask of 0 nothing trims the requested permissions, so a mode that is too wide shows
    // up. Declared first, it outlives the other objects here and restores the old mask last.
    const ScopedUmask open(0);
    TempDocuments documents;
    const std::filesystem::path folder = documents.folder() / "new" / "Norvalis";
    {
        ServiceDao dao(folder / ServiceDao::kFileName);
        EXPECT_FALSE(dao.isOpen()); // ServiceDao does not make folders
    }
    // The same path opens once its folder exists, which shows that the missing folder was what
    // made the first attempt fail.
    std::filesystem::create_directories(folder);
    {
        ServiceDao dao(folder / ServiceDao::kFileName);
        ASSERT_TRUE(dao.isOpen());
        // The rollback journal exists only while a transaction has changes pending, so its mode
        // must be read after the insert and before the commit. It holds page contents, so it needs
        // the same protection as the database.
        ASSERT_TRUE(dao.beginTransaction());
        ASSERT_GT(dao.addMeasureForm(SampleData::capture(1)), 0);
        EXPECT_EQ(mode(folder / (std::string(ServiceDao::kFileName) + "-journal")), 0600u);
        ASSERT_TRUE(dao.commit());
    }
    EXPECT_EQ(mode(folder / ServiceDao::kFileName), 0600u);

    // An existing file keeps its mode.
    const std::filesystem::path shared = documents.folder() / "shared.sqlite";
    // Created and set to 0640 before the dao sees it. That differs from the 0600 given to new
    // files, so a forced mode would be noticed.
    std::ofstream(shared).close();
    ::chmod(shared.c_str(), 0640);
    ServiceDao dao(shared);
    ASSERT_TRUE(dao.isOpen());
    // The mode must survive a write as well as the opening, so a row goes in before it is checked.
    ASSERT_GT(dao.addMeasureForm(SampleData::capture(1)), 0);
    EXPECT_EQ(mode(shared), 0640u);
}

} // namespace
} // namespace norvalis::test
