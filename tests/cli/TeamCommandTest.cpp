// norvalis-cli team, run as the real program against a real PostgreSQL server that the test
// starts, and read back with psql.
#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"

#include "tests/cli/CommandRun.h"
#include "tests/storage/TempDocuments.h"
#include "tests/team/PostgresServer.h"
#include "tests/team/TeamSample.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace norvalis::test {
namespace {

// Some tests below put these into shell commands and a URI as they stand, without quoting, so they
// keep to letters, digits and hyphens. Alice's must also be a text that ordinary output does not
// contain, because the refusal test searches the program's output for it.
constexpr const char* kAlicePassword = "alice-Secr3t-pw";
constexpr const char* kBobPassword = "bob-Secr3t-pw";

// The separator ends a piece: "a\nb\n" gives two pieces and an empty text gives none. An empty
// piece between two separators is kept, but an empty last piece is dropped, so a row whose final
// field is empty comes back one field short.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::vector<std::string> lines(const std::string& text)
{
    return split(text, '\n');
}

class TeamCommandTest : public ::testing::Test {
protected:
    // A server that cannot be started skips the test with the reason instead of failing it. Both
    // the skip and a failed ASSERT here keep gtest from running the test body, which is why the
    // bodies use server without checking it for null.
    void SetUp() override
    {
        std::string why;
        server = PostgresServer::start(why);
        if (!server)
            GTEST_SKIP() << why;
        ASSERT_EQ(team("init", server->adminUri()).exitCode, 0);
        server->addRole("alice", kAlicePassword);
        server->addRole("bob", kBobPassword);
    }

    // norvalis-cli team ARGS --uri URI --documents (this test's folder), with the password given
    // the libpq way.
    CommandRun team(const std::string& args, const std::string& uri, const std::string& password = "",
                    const std::filesystem::path& folder = {})
    {
        // XDG_CONFIG_HOME points into the test's own folder, which keeps the user's settings out
        // of the run. The password travels in PGPASSWORD and not among the program's arguments; an
        // empty one leaves the variable unset here. The other values are quoted, but args goes in
        // as it stands so that it can carry several words, and a caller must quote inside it where
        // needed.
        const std::string environment = "env XDG_CONFIG_HOME=" + CommandRun::quote(documents.folder().string()) +
                                        (password.empty() ? "" : " PGPASSWORD=" + CommandRun::quote(password)) + " ";
        return CommandRun::run(environment + CommandRun::quote(NORVALIS_CLI) + " team " + args + " --uri " +
                               CommandRun::quote(uri) + " --documents " +
                               CommandRun::quote((folder.empty() ? documents.folder() : folder).string()));
    }
    CommandRun alice(const std::string& args) { return team(args, server->tcpUri("alice"), kAlicePassword); }

    // Every server record whose measurements are not all there.
    long long halfRecords() const
    {
        // A record's samples column says how many measurements it should have, and the subquery
        // counts those that arrived. Zero means that no record is visible with part of its
        // measurements. Measurements without a record are not noticed here, since the query starts
        // from the records.
        return server->count("SELECT count(*) FROM norvalis.records r WHERE r.samples <> "
                             "(SELECT count(*) FROM norvalis.measurements m WHERE m.global_id = r.global_id)");
    }

    // gtest builds a new fixture object for each test, so records filled in, roles and triggers do
    // not carry over from one test to the next.
    TempDocuments documents;
    std::unique_ptr<PostgresServer> server;
};

TEST_F(TeamCommandTest, PushedRecordsReadBackTextForTextAndASecondPushAddsNothing)
{
    // SetUp has already run init once, so this is a second run on the same database: it must
    // succeed and report the version it found.
    const CommandRun again = team("init", server->adminUri());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("\"previousVersion\":1"), std::string::npos) << again.out;

    TeamSample::fill(documents.database(), 3, 5);
    const CommandRun push = alice("push");
    ASSERT_EQ(push.exitCode, 0) << push.err;
    EXPECT_EQ(lines(push.out).size(), 3u);
    for (const std::string& line : lines(push.out))
        EXPECT_NE(line.find("\"action\":\"inserted\""), std::string::npos) << line;

    // Local rows, then the server's, field by field.
    ServiceDao dao(documents.database(), ServiceDao::Access::ReadOnly);
    // One flat list in the exact column order of the SELECT below: 12 fields for a record, then 11
    // for each of its measurements. With five measurements that is 12 + 5 * 11 = 67 texts a
    // record, 201 in all. A column added on one side must be added at the same place on the other.
    std::vector<std::string> local;
    for (const RecordGlobalId& id : dao.findRecordGlobalIds()) {
        const RecordData r = dao.findRecordofId(id.recordId).front();
        for (const std::string& text : {id.globalId, std::to_string(r.recordId()), r.projectName(), r.company(),
                                        r.operators(), r.addres(), r.startTime(), r.endTime(), r.dates(),
                                        std::to_string(r.samples()), r.serial(), std::string("alice")})
            local.push_back(text);
        for (const MeasureData& m : dao.findMeasureofId(r.recordId())) {
            const CaptureFrame frame = *dao.findCaptureFrame(m.dataId());
            for (const std::string& text : {std::to_string(m.dataId()), std::to_string(m.recordId()), m.dataName(),
                                            m.function(), m.parameters(), m.result(), m.dateTime(), m.comments(),
                                            m.recordName(), frame.frame, frame.receivedAt})
                local.push_back(text);
        }
    }
    // The output is cut into rows at \x1e and into fields at \x1f. chr(31) is that same \x1f, so
    // the aggregated measurements fall apart into plain fields right after their record's own.
    // concat_ws leaves out NULLs, so a NULL column would shift the fields after it and fail the
    // comparison. Both ORDER BY clauses matter, as the lists are compared by position.
    std::vector<std::string> remote;
    for (const std::string& row : split(server->psql(
             "SELECT r.global_id, r.local_id, r.project_name, r.company, r.operators, r.addres, r.start_time, "
             "r.end_time, r.dates, r.samples, r.serial, r.pushed_by, "
             "(SELECT string_agg(concat_ws(chr(31), m.data_id, m.record_id, m.data_name, m.function, m.parameters, "
             "m.result, m.date_time, m.comments, m.record_name, m.frame, m.received_at), chr(31) ORDER BY m.data_id) "
             "FROM norvalis.measurements m WHERE m.global_id = r.global_id) FROM norvalis.records r ORDER BY r.local_id"),
             '\x1e'))
        for (const std::string& field : split(row, '\x1f'))
            remote.push_back(field);
    EXPECT_EQ(remote, local);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements"), 15);
    // The verdicts stored with captures 1, 3 and 5 of each record, with their texts.
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements WHERE verdict::jsonb->>'result' = 'pass' "
                            "AND verdict::jsonb->>'limit' = '≥ 1 MΩ' AND verdict::jsonb->>'rule' = 'insulation 500 V \"rule\"'"),
              6);
    // Three verdicts in each of three records make 9 of the 15 measurements; the remaining 6 must
    // hold NULL and not an empty text.
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements WHERE verdict IS NULL"), 6);
    EXPECT_EQ(server->count("SELECT count(DISTINCT device) FROM norvalis.records WHERE device <> ''"), 1);

    // Row counts alone would not show a push that rewrote rows in place, so the latest changed
    // value is kept here and compared after the second push.
    const std::string changed = server->psql("SELECT max(changed) FROM norvalis.records");
    const CommandRun second = alice("push");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The push prints one line for each record it acts on, so a push with nothing to do prints
    // nothing at all.
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 3);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements"), 15);
    EXPECT_EQ(server->psql("SELECT max(changed) FROM norvalis.records"), changed);

    const CommandRun status = alice("status");
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find("\"connection\":\"ok\""), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("\"waiting\":0"), std::string::npos) << status.out;
}

TEST_F(TeamCommandTest, AnEditedCommentPushesAgainAndADeletedRecordIsWithdrawnNotErased)
{
    TeamSample::fill(documents.database(), 3, 5);
    ASSERT_EQ(alice("push").exitCode, 0);
    std::int64_t deleted = 0;
    {
        // The block closes this writing connection before the program opens the same documents.
        // Index 2 below relies on the five measurements that fill gave each record.
        ServiceDao dao(documents.database());
        const std::vector<RecordData> records = dao.findRecordForm();
        const std::int64_t edited = records[0].recordId();
        deleted = records[1].recordId();
        const std::int64_t dataId = dao.findMeasureofId(edited)[2].dataId();
        ASSERT_TRUE(dao.execSql("UPDATE measurefrom SET comments = 'socket loose' WHERE dataId = " + std::to_string(dataId)));
        ASSERT_TRUE(RecordTransactions::deleteRecord(dao, deleted));
    }
    const CommandRun status = alice("status");
    // The edited record and the deleted one both count as waiting, which makes 2; the withdrawal
    // count holds the deleted one alone.
    EXPECT_NE(status.out.find("\"waiting\":2"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("\"withdrawalsWaiting\":1"), std::string::npos) << status.out;

    const CommandRun push = alice("push");
    ASSERT_EQ(push.exitCode, 0) << push.err;
    EXPECT_EQ(lines(push.out).size(), 2u) << push.out;
    EXPECT_NE(push.out.find("\"action\":\"changed\""), std::string::npos) << push.out;
    EXPECT_NE(push.out.find("\"action\":\"withdrawn\""), std::string::npos) << push.out;
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements WHERE comments = 'socket loose'"), 1);
    // The deletion only marks the server's row: all three records and all 15 measurements are
    // still there, and withdrawn is set on the deleted one. The push after that has nothing left
    // to say, so a withdrawal is not sent twice.
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 3);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records WHERE withdrawn IS NOT NULL AND local_id = " +
                            std::to_string(deleted)),
              1);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements"), 15);
    EXPECT_EQ(alice("push").out, "");
}

// Waits until the server holds some records but not all; false if the push ended first.
bool waitForPart(const PostgresServer& server, long long total)
{
    // With a total of 1000, any count from 1 to 999 is a middle. The loop asks up to 400 times
    // with 10 ms between, so it gives up after four seconds plus the time of the queries, and then
    // also returns false. The count is read over another connection and so sees committed records
    // only.
    for (int i = 0; i < 400; ++i) {
        const long long have = server.count("SELECT count(*) FROM norvalis.records");
        if (have > 0 && have < total)
            return true;
        if (have >= total)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The push started in the background, its pid.
pid_t startPush(const std::string& command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // exec makes the shell replace itself with the command, and env does the same with the
        // program it starts. The pid returned is therefore the program's own, so a signal sent to
        // it or a status waited for concerns the push and not a shell around it. If the shell
        // cannot be started, _exit leaves the child without running the exit handlers copied from
        // the test process.
        execl("/bin/sh", "sh", "-c", ("exec " + command + " > /dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A server that takes its time over each batch, so there is a middle to cut into.
void slowDown(const PostgresServer& server)
{
    // The trigger fires once per INSERT statement, not per row, and adds 0.1 s each time. It needs
    // the measurements table, so it can only be created after init. It stays in place, so the push
    // that completes the work is slowed as well.
    server.psql("CREATE FUNCTION norvalis.slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.1); "
                "RETURN NULL; END $$; CREATE TRIGGER slow AFTER INSERT ON norvalis.measurements "
                "FOR EACH STATEMENT EXECUTE FUNCTION norvalis.slow();");
}

TEST_F(TeamCommandTest, AServerKilledMidPushLeavesWholeRecordsAndTheNextPushCompletes)
{
    TeamSample::fill(documents.database(), 1000, 5);
    slowDown(*server);
    const std::string environment = "env PGPASSWORD=" + std::string(kAlicePassword) + " ";
    const pid_t push = startPush(environment + CommandRun::quote(NORVALIS_CLI) + " team push --uri " +
                                 CommandRun::quote(server->tcpUri("alice")) + " --documents " +
                                 CommandRun::quote(documents.folder().string()));
    // Without this check the test could pass without cutting anything, because the push might have
    // finished or not yet committed a record.
    ASSERT_TRUE(waitForPart(*server, 1000));
    server->kill();
    int status = 0;
    // The client is waited for before the server comes back, so it cannot carry on against the
    // restarted server. It must have ended by itself with exit code 1, as for an ordinary error.
    waitpid(push, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ASSERT_TRUE(server->restart());
    // Counted afresh, since more records may have been committed between the last poll and the
    // kill. A part between 0 and 1000 with no half record shows that a record and its measurements
    // are committed together.
    const long long part = server->count("SELECT count(*) FROM norvalis.records");
    EXPECT_GT(part, 0);
    EXPECT_LT(part, 1000);
    EXPECT_EQ(halfRecords(), 0);

    const CommandRun rest = alice("push");
    EXPECT_EQ(rest.exitCode, 0) << rest.err;
    // The exact totals show both that the second push supplied what was lacking and that it did
    // not add the records already there again.
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 1000);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements"), 5000);
    EXPECT_EQ(halfRecords(), 0);
}

TEST_F(TeamCommandTest, AClientKilledMidPushLeavesWholeRecordsAndTheNextPushCompletes)
{
    TeamSample::fill(documents.database(), 1000, 5);
    slowDown(*server);
    const pid_t push = startPush("env PGPASSWORD=" + std::string(kAlicePassword) + " " + CommandRun::quote(NORVALIS_CLI) +
                                 " team push --uri " + CommandRun::quote(server->tcpUri("alice")) + " --documents " +
                                 CommandRun::quote(documents.folder().string()));
    ASSERT_TRUE(waitForPart(*server, 1000));
    kill(push, SIGKILL);
    int status = 0;
    waitpid(push, &status, 0);
    // Ended by the signal, and not by finishing first: otherwise the checks below would say
    // nothing about an interrupted push.
    EXPECT_TRUE(WIFSIGNALED(status));
    // The server ends the killed client's transaction once it notices the connection gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(halfRecords(), 0);

    const CommandRun rest = alice("push");
    EXPECT_EQ(rest.exitCode, 0) << rest.err;
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 1000);
    // Each of the 1000 records must own some measurements; the next line checks that they add up
    // to 1000 * 5.
    EXPECT_EQ(server->count("SELECT count(DISTINCT global_id) FROM norvalis.measurements"), 1000);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements"), 5000);
}

TEST_F(TeamCommandTest, RefusedConnectionsGiveOneClearLinePushNothingAndNeverShowThePassword)
{
    TeamSample::fill(documents.database(), 2, 2);
    const std::string port = std::to_string(server->port());
    // The text in says must occur exactly once in the error output, so it has to be a part of the
    // message that does not repeat itself.
    struct Case {
        const char* name;
        std::string uri;
        std::string password;
        const char* says;
    };
    // The two hosts beyond loopback are reserved for documentation, and the message expected there
    // is about the sslmode, not about the network. The certificate case uses the same server and
    // mode as the successful push at the end and differs in the root certificate alone. The case
    // with the password in its URI passes an empty one to team, so PGPASSWORD is not set for it.
    const std::vector<Case> cases = {
        {"wrong password", server->tcpUri("alice"), "Wr0ng-pa55word", "password authentication failed"},
        {"unreachable host", "postgresql://alice@127.0.0.1:1/team", kAlicePassword, "Connection refused"},
        {"sslmode=disable beyond loopback", "postgresql://alice@192.0.2.7/team?sslmode=disable", kAlicePassword,
         "sslmode=disable is refused"},
        {"sslmode=prefer beyond loopback", "postgresql://alice@db.example.com/team?sslmode=prefer", kAlicePassword,
         "sslmode=prefer is refused"},
        {"certificate of another authority",
         "postgresql://alice@localhost:" + port + "/team?sslmode=verify-full&sslrootcert=" +
             server->otherAuthority().string(),
         kAlicePassword, "certificate verify failed"},
        {"password in the URI", "postgresql://alice:" + std::string(kAlicePassword) + "@127.0.0.1:" + port + "/team", "",
         "must not hold a password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun push = team("push", c.uri, c.password);
        EXPECT_NE(push.exitCode, 0);
        EXPECT_EQ(push.out, "");
        EXPECT_EQ(lines(push.err).size(), 1u) << push.err;
        EXPECT_NE(push.err.find(c.says), std::string::npos) << push.err;
        // libpq's tries with and without TLS fail alike; the reason is given once.
        EXPECT_EQ(push.err.find(c.says, push.err.find(c.says) + 1), std::string::npos) << push.err;
        // Both passwords are looked for in every case, whichever was used, and also where the
        // password is part of a URI that an error message might repeat.
        for (const std::string& secret : {std::string(kAlicePassword), std::string("Wr0ng-pa55word")}) {
            EXPECT_EQ(push.err.find(secret), std::string::npos) << push.err;
            EXPECT_EQ(push.out.find(secret), std::string::npos);
        }
        EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 0);
    }

    // The right authority: the push goes through over TLS.
    const CommandRun tls = team("push",
                                "postgresql://alice@localhost:" + port + "/team?sslmode=verify-full&sslrootcert=" +
                                    server->authority().string(),
                                kAlicePassword);
    // The same documents go through here, so the zero counts above came from the refusals and not
    // from having nothing to push.
    EXPECT_EQ(tls.exitCode, 0) << tls.err;
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records"), 2);
}

TEST_F(TeamCommandTest, ASecondRoleReadsTheFirstRolesRowsButCannotChangeOrWithdrawThem)
{
    TeamSample::fill(documents.database(), 3, 5);
    ASSERT_EQ(alice("push").exitCode, 0);
    // bob talks to the server through psql, so the rules tested are the server's own and not
    // checks made by norvalis-cli. -X ignores a personal psqlrc, and -At prints bare values, so
    // that a count reads as "15\n".
    const std::string psqlBob = "env PGPASSWORD=" + std::string(kBobPassword) + " psql -X -At -v ON_ERROR_STOP=1 " +
                                CommandRun::quote(server->tcpUri("bob")) + " -c ";
    const CommandRun reads = CommandRun::run(psqlBob + CommandRun::quote("SELECT count(*) FROM norvalis.measurements"));
    EXPECT_EQ(reads.out, "15\n") << reads.err;
    // Each statement must end in an error. An UPDATE or DELETE whose rows were merely hidden from
    // bob would touch no rows and still exit with 0, which this test does not accept. The INSERT
    // tries to attach a new measurement to a record that alice pushed.
    for (const char* sql : {"UPDATE norvalis.records SET company = 'Bob Ltd'",
                            "UPDATE norvalis.records SET withdrawn = now()",
                            "UPDATE norvalis.measurements SET comments = 'bob was here'",
                            "DELETE FROM norvalis.records",
                            "INSERT INTO norvalis.measurements (global_id, data_id, record_id, data_name, function, "
                            "parameters, result, date_time, comments, record_name) SELECT global_id, 999, 1, 'S_9', "
                            "'', '', '', '', '', '' FROM norvalis.records LIMIT 1"}) {
        SCOPED_TRACE(sql);
        const CommandRun refused = CommandRun::run(psqlBob + CommandRun::quote(sql));
        EXPECT_NE(refused.exitCode, 0) << refused.out;
        EXPECT_NE(refused.err.find("ERROR"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records WHERE company = 'Bob Ltd' OR withdrawn IS NOT NULL"), 0);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements"), 15);

    // The same database pushed by bob after an edit: refused, and alice's copy stays.
    {
        // Without a WHERE the edit reaches every measurement, so each of the three records differs
        // from the server's copy and bob's push has something to send.
        ServiceDao dao(documents.database());
        ASSERT_TRUE(dao.execSql("UPDATE measurefrom SET comments = 'bob edit'"));
    }
    const CommandRun push = team("push", server->tcpUri("bob"), kBobPassword);
    EXPECT_EQ(push.exitCode, 1);
    EXPECT_NE(push.err.find("row-level security"), std::string::npos) << push.err;
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.measurements WHERE comments = 'bob edit'"), 0);
    EXPECT_EQ(server->count("SELECT count(*) FROM norvalis.records WHERE pushed_by = 'alice'"), 3);
}

TEST_F(TeamCommandTest, TheTeamsRecordsAreListedSearchedAndReportedFromTheServersCopy)
{
    TeamSample::fill(documents.database(), 3, 5);
    ASSERT_EQ(alice("push").exitCode, 0);
    const CommandRun all = alice("records");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const std::vector<std::string> listed = lines(all.out);
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(listed.size(), 3u);
    // Newest first: TeamSample's record 3 starts last.
    EXPECT_NE(listed[0].find("Project A3"), std::string::npos) << listed[0];
    EXPECT_NE(listed[0].find("\"pushedBy\":\"alice\""), std::string::npos);
    EXPECT_NE(listed[0].find("\"withdrawn\":null"), std::string::npos);

    // The single quotes are for the shell; the double quote inside them belongs to the searched
    // text. The lower-case a2 must find "Project A2", so case does not count.
    const CommandRun found = alice("records --search 'a2 \"ω'");
    EXPECT_EQ(lines(found.out).size(), 1u) << found.out << found.err;
    EXPECT_NE(found.out.find("Project A2"), std::string::npos);
    // % and _ must be taken literally. As LIKE wildcards, "50%_" would match any text with
    // something after a 50, and the next line shows that all three records contain "50% off" in
    // some case.
    EXPECT_EQ(alice("records --search '50%_'").out, "");
    EXPECT_EQ(lines(alice("records --search '50% OFF'").out).size(), 3u);

    ServiceDao dao(documents.database(), ServiceDao::Access::ReadOnly);
    // The same record has two names: recordId in the local documents and globalId on the server.
    // The local commands use the first and the team commands the second, and their output must be
    // identical.
    const RecordGlobalId id = dao.findRecordGlobalIds()[1];
    const CommandRun local = CommandRun::run(CommandRun::quote(NORVALIS_CLI) + " report " + std::to_string(id.recordId) +
                                             " --documents " + CommandRun::quote(documents.folder().string()));
    const CommandRun remote = alice("report " + id.globalId);
    ASSERT_EQ(remote.exitCode, 0) << remote.err;
    EXPECT_EQ(remote.out, local.out);

    const std::filesystem::path localJson = documents.folder() / "local.json";
    const std::filesystem::path remoteJson = documents.folder() / "remote.json";
    CommandRun::run(CommandRun::quote(NORVALIS_CLI) + " export " + std::to_string(id.recordId) + " --json --output " +
                    CommandRun::quote(localJson.string()) + " --documents " + CommandRun::quote(documents.folder().string()));
    const CommandRun exported = alice("export " + id.globalId + " --json --output " + CommandRun::quote(remoteJson.string()));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::ifstream a(localJson), b(remoteJson);
    std::stringstream localText, remoteText;
    localText << a.rdbuf();
    remoteText << b.rdbuf();
    // Two files that were never written would both read as empty and compare equal, so the local
    // one must have content first.
    EXPECT_FALSE(localText.str().empty());
    EXPECT_EQ(remoteText.str(), localText.str());

    // A well-formed id that the server does not hold and a text that is no id at all both end with
    // exit code 2, unlike the 1 of a push that fails on the server.
    const CommandRun unknown = alice("report 00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("has no record"), std::string::npos);
    EXPECT_EQ(alice("report not-a-uuid").exitCode, 2);
}

} // namespace
} // namespace norvalis::test
