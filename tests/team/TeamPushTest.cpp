// Pushes whose transactions mix records new to the server, changed ones and ones it already
// holds, and pushes of several transactions: the server ends with each record once, its
// measurements once and as they are here.
#include "team/TeamPush.h"

#include "storage/ServiceDao.h"
#include "team/TeamUri.h"
#include "tests/team/PostgresServer.h"
#include "tests/team/TeamSample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace norvalis::test {
namespace {

// Gives each test its own server and device file, and skips the test where no server can run.
// SetUp's order matters: team init makes the group that addRole puts alice in. The device file
// lies inside the server's folder and is removed with it.
class TeamPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        server_ = PostgresServer::start(why);
        if (!server_)
            GTEST_SKIP() << why;
        // The config folder points nowhere, so settings of whoever runs the tests stay out of this
        // command.
        ASSERT_EQ(std::system(("env XDG_CONFIG_HOME=/nonexistent " + std::string(NORVALIS_BINARY_DIR) +
                               "/cli/norvalis-cli team init --uri '" + server_->adminUri() + "' > /dev/null")
                                  .c_str()),
                  0);
        server_->addRole("alice", "alice-pw");
        setenv("PGPASSWORD", "alice-pw", 1);
        file_ = server_->folder() / "device" / ServiceDao::kFileName;
        std::filesystem::create_directories(file_.parent_path());
    }

    // Pushes once over a fresh connection and counts the sent records by action. An action that
    // did not occur has no entry, so the comparisons with whole maps are exact and an empty map
    // means nothing was sent. Problems, refusals and leftovers fail the test from here.
    std::map<std::string, int> push()
    {
        ServiceDao dao(file_);
        const TeamPush::Result result = TeamPush::run(dao, TeamUri::parse(server_->socketUri("alice")));
        EXPECT_EQ(result.problem, "");
        EXPECT_TRUE(result.refused.empty());
        EXPECT_EQ(result.waiting, 0u);
        std::map<std::string, int> actions;
        for (const TeamPush::Item& item : result.sent)
            ++actions[TeamPush::Item::name(item.action)];
        return actions;
    }

    long long count(const std::string& sql) const { return server_->count(sql); }

    std::unique_ptr<PostgresServer> server_;
    std::filesystem::path file_;
};

TEST_F(TeamPushTest, OneTransactionOfNewChangedAndAlreadyHeldRecords)
{
    TeamSample::fill(file_, 3, 4, "A");
    EXPECT_EQ(push(), (std::map<std::string, int>{{"inserted", 3}}));
    {
        ServiceDao dao(file_);
        // What was sent is forgotten here (as after a crash), a comment edited, two records added.
        ASSERT_TRUE(dao.execSql("DROP TABLE teampushed"));
        ASSERT_TRUE(dao.execSql("UPDATE measurefrom SET comments = 'socket loose' WHERE dataId = 2"));
        ASSERT_TRUE(dao.execSql("INSERT INTO measurefrom (recordId, dataName, function, parameters, result, "
                                "dateTime, comments, recordName) SELECT recordId, 'S_extra', function, parameters, "
                                "result, dateTime, 'added', recordName FROM measurefrom WHERE dataId = 3"));
    }
    TeamSample::fill(file_, 2, 4, "B");
    // Both edits fall in one record, since measurement 3's copy keeps its record id and only one
    // record counts as changed. The other two of the first three are found on the server as they
    // were, and the two of B are new: 1 + 2 + 2 = 5.
    EXPECT_EQ(push(), (std::map<std::string, int>{{"changed", 1}, {"inserted", 2}, {"unchanged", 2}}));
    EXPECT_EQ(count("SELECT count(*) FROM norvalis.records"), 5);
    // Five records of four measurements and the added one: 21.
    EXPECT_EQ(count("SELECT count(*) FROM norvalis.measurements"), 5 * 4 + 1);
    EXPECT_EQ(count("SELECT count(*) FROM norvalis.measurements WHERE data_id = 2 AND comments = 'socket loose'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM norvalis.measurements WHERE data_name = 'S_extra' AND comments = 'added'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM norvalis.measurements WHERE changed > pushed"), 1);
    // Nothing is left to send, so the push before this one noted its records as sent again,
    // although the teampushed table had been dropped.
    EXPECT_EQ(push(), (std::map<std::string, int>{}));
}

TEST_F(TeamPushTest, SeveralTransactionsEachRecordedAsSent)
{
    // Two full transactions and a last one of only 7 records, so both the full and the partial
    // size are covered.
    const int records = static_cast<int>(TeamPush::kRecordsPerTransaction) * 2 + 7;
    TeamSample::fill(file_, records, 2, "A");
    EXPECT_EQ(push(), (std::map<std::string, int>{{"inserted", records}}));
    EXPECT_EQ(count("SELECT count(DISTINCT global_id) FROM norvalis.records"), records);
    // The distinct pairs and the plain count below must both be two per record; a measurement
    // stored twice would raise only the plain count.
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT DISTINCT global_id, data_id FROM norvalis.measurements) d"),
              records * 2);
    EXPECT_EQ(count("SELECT count(*) FROM norvalis.measurements"), records * 2);
    // Every transaction must have noted its own records as sent, or some would go out again here.
    EXPECT_EQ(push(), (std::map<std::string, int>{}));
}

} // namespace
} // namespace norvalis::test
