// The export mail's platform pieces against a real SMTP server and Python's email package.
#include "platform/Log.h"
#include "platform/mail/EmlDraft.h"
#include "platform/mail/MailAccount.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSubmission.h"
#include "tests/platform/support/NetworkNamespace.h"
#include "tests/platform/support/ReceivedMail.h"
#include "tests/platform/support/ServerScript.h"
#include "tests/platform/support/SmtpTestServer.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace norvalis {
namespace {

// Searched for in logs and error texts, so it must not be a string that could turn up there by
// chance.
const std::string kSecret = "s3cr3t-Passw0rd";

// A report CSV as the export writes it: UTF-16LE with a byte-order mark, odd bytes included.
std::string csvBytes()
{
    // FF FE is the little-endian byte-order mark. Each ASCII character then takes two bytes, low
    // byte first, so 'N' becomes 4E 00; the final omega, U+03A9, becomes A9 03.
    std::string bytes = "\xFF\xFE";
    for (const char c : std::string("NO     Data Name\n7     S_1     %,\n"))
        bytes += std::string{c, '\0'};
    return bytes + std::string("\xA9\x03", 2); // "Ω"
}

// The recipient is taken as it is, so tests can pass unusable ones. The subject holds characters
// outside ASCII and the attachment holds zero bytes, so both must be encoded to survive the trip.
MailMessage exportMail(const std::string& to)
{
    MailMessage message;
    message.from = "Norvalis <tester@example.org>";
    message.to = {to};
    message.subject = "Plant Ω 25°C";
    message.body = "<H5>Norvalis Safety Tester</H5>";
    message.bodyIsHtml = true;
    message.attachments = {{"20260102030405.csv", "text/csv", csvBytes()}};
    return message;
}

// Gives two lowercase digits per byte, the form in which received attachments are compared. The
// loop variable is unsigned because a negative char would index before the table: A9 gives 10 and
// 9, hence "a9".
std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

// An empty variable clears the password kept from an earlier one.
void forgetEnvironmentPassword()
{
    ::setenv("NORVALIS_SMTP_PASSWORD", "", 1);
    // The kept password belongs to the class, not to one account, so it would otherwise carry over
    // into the next test.
    MailAccount::takePasswordFromEnvironment();
}

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        // The sink writes into this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        previous_ = Log::setSink([this](std::string_view line) { logged_ += std::string(line) + "\n"; });
        forgetEnvironmentPassword();
    }
    void TearDown() override
    {
        Log::setSink(previous_);
        forgetEnvironmentPassword();
    }
    // Leaves the user empty, which means no login and no password. Tests that want a login set the
    // user themselves.
    MailAccount account(int port) const
    {
        MailAccount account;
        account.server = "smtp://127.0.0.1:" + std::to_string(port);
        account.from = "Norvalis <tester@example.org>";
        return account;
    }

    test::TemporaryFolder folder_;
    std::string logged_;
    Log::Sink previous_;
};

TEST_F(MailTest, AMailSentThroughLoopbackArrivesWhole)
{
    test::SmtpTestServer server("127.0.0.1", folder_.path() / "maildir", {"--auth-log", (folder_.path() / "auth").string()});
    // Port 0 means the server did not start, and nothing after this could work.
    ASSERT_GT(server.port(), 0);
    MailAccount login = account(server.port());
    login.user = "olvan";
    ::setenv("NORVALIS_SMTP_PASSWORD", kSecret.c_str(), 1);

    // The password is not passed in: it is taken from the environment variable set just above.
    const SmtpResult result = SmtpSubmission::send(login, exportMail("site@example.org"));
    ASSERT_TRUE(result.sent) << result.reason;

    const std::vector<QJsonObject> mails = test::receivedMail(folder_.path() / "maildir");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Plant Ω 25°C"));
    EXPECT_EQ(mails[0]["to"].toString(), QStringLiteral("site@example.org"));
    // Trimmed because white space around the body, such as a closing line break, does not matter
    // here.
    EXPECT_EQ(mails[0]["html"].toString().trimmed(), QStringLiteral("<H5>Norvalis Safety Tester</H5>"));
    const QJsonArray attachments = mails[0]["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()["name"].toString(), QStringLiteral("20260102030405.csv"));
    EXPECT_EQ(attachments[0].toObject()["type"].toString(), QStringLiteral("text/csv"));
    // Compared as hex so that the byte-order mark and the zero bytes are checked one by one, which
    // a comparison as text could hide.
    EXPECT_EQ(attachments[0].toObject()["hex"].toString().toStdString(), hexOf(csvBytes()));

    // The login reached the server (loopback needs no TLS), and no log line holds the password.
    std::ifstream authLog(folder_.path() / "auth");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string attempts((std::istreambuf_iterator<char>(authLog)), std::istreambuf_iterator<char>());
    EXPECT_NE(attempts.find("\"login\": \"olvan\""), std::string::npos) << attempts;
    EXPECT_EQ(logged_.find(kSecret), std::string::npos) << logged_;
}

TEST_F(MailTest, NoProxyStandsBetweenUsAndALoopbackServer)
{
    const std::filesystem::path proxyLog = folder_.path() / "proxy.log";
    test::ServerScript proxy("logging_proxy.py", {proxyLog.string()});
    test::SmtpTestServer server("127.0.0.1", folder_.path() / "maildir");
    ASSERT_GT(proxy.port(), 0);
    ASSERT_GT(server.port(), 0);
    MailAccount login = account(server.port());
    login.user = "olvan";
    ::setenv("NORVALIS_SMTP_PASSWORD", kSecret.c_str(), 1);
    // The exemption variables are cleared next, since one inherited from the caller could keep the
    // proxy out of use and let the test pass without proving anything.
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    // One variable at a time, so that a failure names the one that was obeyed. The second round
    // sends with the password kept from the first.
    for (const char* variable : {"all_proxy", "smtp_proxy"}) {
        ::setenv(variable, proxyUrl.c_str(), 1);
        const SmtpResult result = SmtpSubmission::send(login, exportMail("site@example.org"));
        ::unsetenv(variable);
        EXPECT_TRUE(result.sent) << variable << ": " << result.reason;
    }
    std::ifstream log(proxyLog);
    const std::string relayed((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(relayed, "") << "the proxy was given: " << relayed;
    // One mail for each variable shows that both went straight to the server, which the empty
    // proxy log alone would not prove.
    EXPECT_EQ(test::receivedMail(folder_.path() / "maildir").size(), 2u);
}

TEST_F(MailTest, ARefusedRecipientFailsWithTheServersReason)
{
    test::SmtpTestServer server("127.0.0.1", folder_.path() / "maildir", {"--refuse", "nobody@example.org"});
    ASSERT_GT(server.port(), 0);
    // This account has no user, so the refusal concerns the recipient and not a login.
    const SmtpResult result = SmtpSubmission::send(account(server.port()), exportMail("nobody@example.org"));
    EXPECT_FALSE(result.sent);
    EXPECT_NE(result.reason.find("550"), std::string::npos) << result.reason;
    EXPECT_NE(result.reason.find("recipient refused by policy"), std::string::npos) << result.reason;
    // The reason has to reach the log as well as the caller.
    EXPECT_NE(logged_.find("recipient refused by policy"), std::string::npos) << logged_;
    EXPECT_TRUE(test::receivedMail(folder_.path() / "maildir").empty());
}

TEST_F(MailTest, UnusableAddressesAndServersFailBeforeAnyConnection)
{
    struct Case {
        const char* server;
        const char* from;
        const char* to;
        const char* reason;
    };
    // Each row has one flaw, and its reason is the text of a check made on our side, not of a
    // failed connection. The third row tries to smuggle a second recipient in behind a line break.
    // The fifth carries a password in the URL, and in the sixth a space inside that password makes
    // the URL itself faulty.
    const Case cases[] = {
        {"smtp://127.0.0.1:1", "tester@example.org", "-", "not a usable recipient address: \"-\""},
        {"smtp://127.0.0.1:1", "tester", "a@example.org", "mailFrom is not a usable sender address"},
        {"smtp://127.0.0.1:1", "a@example.org", "a@example.org\r\nRCPT TO:<b@example.org>", "not a usable recipient"},
        {"http://127.0.0.1:1", "a@example.org", "a@example.org", "the scheme must be smtp:// or smtps://"},
        {"smtp://u:pw@127.0.0.1:1", "a@example.org", "a@example.org", "not in the URL"},
        {"smtp://u:p w@127.0.0.1:1", "a@example.org", "a@example.org", "mailServer: "},
        {"smtp://", "a@example.org", "a@example.org", "mailServer: not a URL"},
    };
    for (const Case& c : cases) {
        MailAccount bad;
        bad.server = c.server;
        bad.from = c.from;
        const SmtpResult result = SmtpSubmission::send(bad, exportMail(c.to));
        EXPECT_FALSE(result.sent) << c.server;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.server << ": " << result.reason;
        // "u:p" begins the credentials of both rows that have them, so one search covers "u:pw"
        // and "u:p w".
        EXPECT_EQ(result.reason.find("u:p"), std::string::npos) << "the URL's password repeated: " << result.reason;
    }
    // An empty string means there is no problem; these two show that a TLS URL and a bracketed
    // IPv6 host are accepted.
    EXPECT_TRUE(MailAccount::serverProblem("smtps://mail.example.org:465").empty());
    EXPECT_TRUE(MailAccount::serverProblem("smtp://[::1]:2525").empty());
}

TEST_F(MailTest, OnlyLoopbackHostsCountAsLoopback)
{
    const std::pair<const char*, bool> cases[] = {
        {"smtp://127.0.0.1:25", true},          {"smtp://127.8.9.10", true},   {"smtp://[::1]:25", true},
        {"smtp://LocalHost:25", true},          {"smtp://192.0.2.1:25", false}, {"smtp://[::ffff:127.0.0.1]", false},
        {"smtp://localhost.example.org", false}, {"smtp://10.0.0.1", false},    {"smtp://128.0.0.1", false},
    };
    for (const auto& [url, loopback] : cases)
        EXPECT_EQ(SmtpSubmission::isLoopbackServer(url), loopback) << url;
}

TEST_F(MailTest, ThePasswordComesFromTheEnvironmentOrAnOwnerOnlyFile)
{
    const std::filesystem::path file = folder_.path() / "password";
    // The file ends in a line break, yet the password read below must come back without it.
    std::ofstream(file) << kSecret << "\n";
    MailAccount login;
    login.user = "olvan";
    login.passwordFile = file;

    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(login.password().value, kSecret);
    ::setenv("NORVALIS_SMTP_PASSWORD", "from-environment", 1);
    // The environment wins even though the file is readable and holds another password.
    EXPECT_EQ(login.password().value, "from-environment");
    // Read once, it is out of the environment: a program started later cannot inherit it.
    EXPECT_EQ(std::getenv("NORVALIS_SMTP_PASSWORD"), nullptr);
    // Answered from the kept copy, as the variable itself is gone.
    EXPECT_EQ(login.password().value, "from-environment");
    // Without this the kept password would answer first and the file's mode would never matter
    // below.
    forgetEnvironmentPassword();

    // The owner can read the file in each of these modes, so a refusal comes from the mode and not
    // from a failed read: 0640 lets the group read, 0604 everyone else, and 0660 the group read
    // and write.
    for (const mode_t mode : {0640, 0604, 0660}) {
        ::chmod(file.c_str(), mode);
        const MailAccount::Password refused = login.password();
        EXPECT_FALSE(refused.value) << mode;
        EXPECT_NE(refused.problem.find("may be read by others than its owner"), std::string::npos) << refused.problem;
        EXPECT_EQ(refused.problem.find(kSecret), std::string::npos);
    }
    ::chmod(file.c_str(), 0600);
    // The target is back at 0600, so only the link can be the cause of the refusal.
    std::filesystem::create_symlink(file, folder_.path() / "link");
    login.passwordFile = folder_.path() / "link";
    EXPECT_FALSE(login.password().value); // a link could point anywhere
    login.passwordFile.reset();
    // With neither a file nor a variable, the message names the variable that could be set.
    EXPECT_NE(login.password().problem.find("NORVALIS_SMTP_PASSWORD"), std::string::npos);
    login.user.clear();
    // An empty password is a value here, unlike the missing value that marks a refusal above.
    EXPECT_EQ(login.password().value, ""); // no login, no password needed
}

TEST_F(MailTest, AFifoAsThePasswordFileIsRefusedWithoutWaiting)
{
    const std::filesystem::path fifo = folder_.path() / "password";
    // Mode 0600 passes the permission check, so the file type has to decide.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    MailAccount login;
    login.user = "olvan";
    login.passwordFile = fifo;
    // Opening a FIFO for reading normally blocks until a writer comes, so the read runs on its own
    // thread, where a hang can be noticed. The account is captured by reference and is declared
    // before the future, so it outlives the thread.
    std::future<MailAccount::Password> read = std::async(std::launch::async, [&login] { return login.password(); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A writer that comes and goes lets the blocked open return, so the test can end.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        read.wait();
        FAIL() << "reading the password waited for a writer on the FIFO";
    }
    const MailAccount::Password password = read.get();
    EXPECT_FALSE(password.value);
    EXPECT_NE(password.problem.find("is not a regular file"), std::string::npos) << password.problem;
}

TEST_F(MailTest, DraftsAreWholeMessagesAndNeverReplaceEachOther)
{
    // "-" is refused as a recipient when sending, but a draft keeps it.
    MailMessage message = exportMail("-");
    // The line break would start a header of its own if it were written out unchanged.
    message.subject = "Plant\r\nBcc: evil@example.org";
    const auto first = EmlDraft::save(message, folder_.path());
    // The same message again, at almost the same moment, which a name made from the content or a
    // coarse time alone would not keep apart.
    const auto second = EmlDraft::save(message, folder_.path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), folder_.path() / "Drafts");

    const std::vector<QJsonObject> mails = test::receivedMail(*first);
    ASSERT_EQ(mails.size(), 1u);
    // Carriage return and line feed each become a space, hence the two spaces, and Bcc stays part
    // of the subject.
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Plant  Bcc: evil@example.org"));
    EXPECT_FALSE(mails[0]["headers"].toArray().contains(QStringLiteral("Bcc")));
    EXPECT_EQ(mails[0]["to"].toString(), QStringLiteral("-"));
    EXPECT_EQ(mails[0]["attachments"].toArray()[0].toObject()["hex"].toString().toStdString(), hexOf(csvBytes()));

    // With a plain file in the folder's place, no Drafts folder can be made beneath it; save must
    // return nothing and log why.
    std::ofstream(folder_.path() / "blocked") << "a file where the folder should be";
    EXPECT_FALSE(EmlDraft::save(message, folder_.path() / "blocked"));
    EXPECT_NE(logged_.find("cannot create"), std::string::npos);
}

TEST_F(MailTest, APlainServerBeyondLoopbackGetsNeitherLoginNorMail)
{
    const std::filesystem::path authLog = folder_.path() / "auth";
    const std::filesystem::path maildir = folder_.path() / "maildir";
    const int code = test::runInNetworkNamespace(test::kNamespaceInterface + " && ip link set norvalis0 up", [&] {
        test::SmtpTestServer server("192.0.2.1", maildir, {"--auth-log", authLog.string()});
        if (server.port() == 0)
            return 10;
        MailAccount login;
        login.server = "smtp://192.0.2.1:" + std::to_string(server.port());
        login.from = "tester@example.org";
        login.user = "olvan";
        ::setenv("NORVALIS_SMTP_PASSWORD", kSecret.c_str(), 1);
        const SmtpResult result = SmtpSubmission::send(login, exportMail("site@example.org"));
        if (result.sent)
            return 11;
        if (result.reason.find("STARTTLS") == std::string::npos || result.reason.find(kSecret) != std::string::npos)
            return 12;
        return logged_.find(kSecret) == std::string::npos ? 0 : 13;
    });
    // Being refused a namespace says nothing about the mail code, so the test is skipped, not
    // failed.
    if (code == test::kNamespaceRefused)
        GTEST_SKIP() << "network namespaces are not permitted here (needs root: unshare -n)";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(authLog)); // no AUTH was ever tried
    EXPECT_TRUE(test::receivedMail(maildir).empty());
}

} // namespace
} // namespace norvalis
