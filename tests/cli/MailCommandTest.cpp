// norvalis-cli mail against a real SMTP server on loopback; what arrived is read back with
// Python's email package.
#include "history/model/CsvExport.h"
#include "platform/UserDefaults.h"
#include "storage/ServiceDao.h"
#include "tests/cli/CommandRun.h"
#include "tests/platform/support/ReceivedMail.h"
#include "tests/platform/support/SmtpTestServer.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QJsonArray>

#include <regex>
#include <string>

namespace norvalis::test {
namespace {

// Goes into the shell line unquoted, so it must hold no character special to the shell. The tests
// search the program's output for it.
const std::string kSecret = "pw-9f3Kq-never-shown";

// Gives each test its own database, settings folder and mail folder, so that the program run by
// cli touches nothing of the user's. A test starts an SmtpTestServer, points the settings at its
// port with setAccount, runs the program and reads the maildir back.
class MailCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        { ServiceDao create(documents.database()); }
        // The scope above has closed the connection that created the tables; the rows are put in
        // by a second one. Measurement 7 belongs to record 4, and the project name of the record
        // is the subject expected of the mail.
        PeerConnection peer(documents.database());
        ASSERT_TRUE(peer.exec("INSERT INTO recordfrom VALUES (4, 'Tarsel Elektro', 'Olvan', 'Corvella 3', "
                              "'2014-05-12 10:20:30', '2014-05-12 ', '10:20:30', 1, 'QV-7310-0042', 'Plant Ω 2');"
                              "INSERT INTO measurefrom VALUES (7, 4, 'S_1', 'EARTH', '2P', '1.52Ω', "
                              "'2014-05-12 10:20:30', ' ', 'Plant Ω 2');"))
            << peer.error();
    }
    // Writes the settings file the program will read. It must run before cli, and synchronize has
    // to succeed, or the program would see the old settings or none.
    void setAccount(int port, const std::string& user = "")
    {
        UserDefaults defaults(config.folder() / "norvalis" / "defaults.conf");
        defaults.setString("smtp://127.0.0.1:" + std::to_string(port), "mailServer");
        defaults.setString("Norvalis <tester@example.org>", "mailFrom");
        defaults.setString(user, "mailUser");
        ASSERT_TRUE(defaults.synchronize());
    }
    // The password travels in the environment, not in the arguments. The documents option comes
    // last, after whatever the test gives, which matters for a case that ends in an option without
    // its value.
    CommandRun cli(const std::string& arguments)
    {
        return CommandRun::run("XDG_CONFIG_HOME=" + CommandRun::quote(config.folder().string())
                               + " NORVALIS_SMTP_PASSWORD=" + kSecret + " " + NORVALIS_CLI + " " + arguments
                               + " --documents " + CommandRun::quote(documents.folder().string()));
    }

    TempDocuments documents;
    TempDocuments config;
    TempDocuments mail;
};

TEST_F(MailCommandTest, SendsTheExportMailWithTheCsvAndTheTestReportAttached)
{
    SmtpTestServer server("127.0.0.1", mail.folder() / "maildir", {"--auth-log", (mail.folder() / "auth").string()});
    ASSERT_GT(server.port(), 0);
    setAccount(server.port(), "olvan");

    const CommandRun run = cli("mail 4 --to site@example.org");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both streams are searched together, so the password may appear in neither, even when the
    // mail goes out.
    EXPECT_EQ((run.out + run.err).find(kSecret), std::string::npos);

    const std::vector<QJsonObject> mails = receivedMail(mail.folder() / "maildir");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["to"].toString(), QStringLiteral("site@example.org"));
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Plant Ω 2"));
    EXPECT_EQ(mails[0]["html"].toString().trimmed(), QStringLiteral("<H5>Norvalis Safety Tester</H5>"));
    const QJsonArray attachments = mails[0]["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    const QJsonObject csv = attachments[0].toObject();
    const QJsonObject pdf = attachments[1].toObject();
    // Holds only if the name is 14 characters followed by .pdf; a longer or shorter stem makes the
    // two sides differ.
    EXPECT_EQ(pdf["name"].toString().left(14) + QStringLiteral(".pdf"), pdf["name"].toString());
    EXPECT_EQ(pdf["type"].toString(), QStringLiteral("application/pdf"));
    const QByteArray reportPdf = QByteArray::fromHex(pdf["hex"].toString().toLatin1());
    EXPECT_TRUE(reportPdf.startsWith("%PDF-"));
    // FEFF is the byte order mark of a PDF text string in UTF-16, here written in hex.
    EXPECT_NE(reportPdf.indexOf("/Title <FEFF"), -1) << "the test report, not the one-page PDF";
    EXPECT_TRUE(std::regex_match(csv["name"].toString().toStdString(), std::regex("[0-9]{14}\\.csv")))
        << csv["name"].toString().toStdString();
    EXPECT_EQ(csv["type"].toString(), QStringLiteral("text/csv"));
    // The attachment must equal the output of the report command for the same record, passed
    // through CsvExport. The test therefore does not fix the report's text, only that both ways
    // give the same bytes.
    const std::string report = cli("report 4").out;
    EXPECT_EQ(QByteArray::fromHex(csv["hex"].toString().toLatin1()).toStdString(), CsvExport::bytes(report));
    // The documents folder gains no CSV from a mail.
    for (const auto& entry : std::filesystem::directory_iterator(documents.folder()))
        EXPECT_NE(entry.path().extension(), ".csv") << entry.path();
}

TEST_F(MailCommandTest, EachFailureHasItsExitCodeAndReason)
{
    SmtpTestServer server("127.0.0.1", mail.folder() / "maildir", {"--refuse", "nobody@example.org"});
    ASSERT_GT(server.port(), 0);

    // Runs before setAccount, while no settings file exists yet; the message has to name the
    // command that sets the server.
    const CommandRun noAccount = cli("mail 4 --to site@example.org");
    EXPECT_EQ(noAccount.exitCode, 2);
    EXPECT_NE(noAccount.err.find("norvalis-cli settings mailServer"), std::string::npos) << noAccount.err;

    setAccount(server.port());
    struct Case {
        const char* arguments;
        int exitCode;
        const char* reason;
    };
    // Status 1 stands for a mail that could not be sent, 2 for a request that is wrong before
    // sending. A lone - is taken as the value of --to and refused as an address. In the last case
    // cli adds --documents right behind --to, and that option must not be swallowed as the
    // address.
    const Case cases[] = {
        {"mail 4 --to nobody@example.org", 1, "recipient refused by policy"},
        {"mail 4 --to -", 1, "not a usable recipient address"},
        {"mail 77 --to site@example.org", 2, "no record 77"},
        {"mail 4", 2, "--to ADDRESS is required"},
        {"mail --to site@example.org", 2, "needs exactly one RECORD_ID"},
        {"mail 4 --to", 2, "--to needs an ADDRESS"},
    };
    for (const Case& c : cases) {
        const CommandRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.err.find(kSecret), std::string::npos) << c.arguments;
    }
    // None of the failures may leave a mail behind on the server.
    EXPECT_TRUE(receivedMail(mail.folder() / "maildir").empty());
}

TEST_F(MailCommandTest, ALongProjectNameStillMakesADeliverableMail)
{
    SmtpTestServer server("127.0.0.1", mail.folder() / "maildir");
    ASSERT_GT(server.port(), 0);
    setAccount(server.port());
    std::string words;
    // The piece has 17 characters, so 294 copies make 4998 and the cut at 5000 ends in "Mi", not
    // in a blank. The runs of three blanks must survive the folding of the subject header.
    while (words.size() < 5000)
        words += "Mill Lane   Unit ";
    std::string omegas;
    // Ω takes two bytes in UTF-8, so the loop ends after 2500 of them.
    while (omegas.size() < 5000)
        omegas += "Ω";
    const std::string names[] = {std::string(5000, 'A'), words.substr(0, 5000), omegas + " and 25°C " + omegas};
    // The same record is renamed and mailed again in each round, so the subjects alone tell the
    // mails apart.
    for (const std::string& name : names) {
        PeerConnection peer(documents.database());
        ASSERT_TRUE(peer.exec("UPDATE recordfrom SET projectname = '" + name + "' WHERE dataId = 4")) << peer.error();
        const CommandRun run = cli("mail 4 --to site@example.org");
        EXPECT_EQ(run.exitCode, 0) << name.substr(0, 20) << ": " << run.err;
    }
    const std::vector<QJsonObject> mails = receivedMail(mail.folder() / "maildir");
    // The server may file the mails in another order than they were sent.
    std::vector<std::string> subjects;
    for (const QJsonObject& received : mails)
        subjects.push_back(received["subject"].toString().toStdString());
    std::vector<std::string> sent(std::begin(names), std::end(names));
    std::sort(subjects.begin(), subjects.end());
    std::sort(sent.begin(), sent.end());
    // Whole subjects are compared, so a name that was cut, or lost a blank or a character on its
    // way, fails here.
    EXPECT_EQ(subjects, sent);
}

TEST_F(MailCommandTest, NoPasswordReachesTheTerminal)
{
    SmtpTestServer server("127.0.0.1", mail.folder() / "maildir", {"--echo-auth"});
    ASSERT_GT(server.port(), 0);
    // A server that repeats the AUTH line (the password in base64) in its refusal.
    setAccount(server.port(), "olvan");
    // The PLAIN login is an empty identity, the user and the password, parted by NULs. The length
    // 7 is given because the text starts with a NUL: 1 + 5 + 1.
    const std::string plain = std::string("\0olvan\0", 7) + kSecret;
    const std::string base64 = QByteArray::fromStdString(plain).toBase64().toStdString();
    // Checked apart from the whole line: the password starts at byte 7 there, which is no multiple
    // of 3, so its own base64 text differs from what the longer one contains.
    const std::string base64Password = QByteArray::fromStdString(kSecret).toBase64().toStdString();
    const CommandRun refused = cli("mail 4 --to site@example.org");
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    // The server's code must still be shown, so the login may not be hidden by dropping the whole
    // reply.
    EXPECT_NE(refused.err.find("535"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(base64), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(base64Password), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(kSecret), std::string::npos) << refused.err;

    // A hand-edited mailServer with the login inside is refused, and not repeated.
    UserDefaults defaults(config.folder() / "norvalis" / "defaults.conf");
    defaults.setString("smtp://olvan:" + kSecret + "@127.0.0.1:" + std::to_string(server.port()), "mailServer");
    ASSERT_TRUE(defaults.synchronize());
    const CommandRun inUrl = cli("mail 4 --to site@example.org");
    // Status 2, not 1: the setting is refused before any attempt to send.
    EXPECT_EQ(inUrl.exitCode, 2) << inUrl.err;
    EXPECT_NE(inUrl.err.find("not in the URL"), std::string::npos) << inUrl.err;
    EXPECT_EQ((inUrl.out + inUrl.err).find(kSecret), std::string::npos) << inUrl.err;
    EXPECT_TRUE(receivedMail(mail.folder() / "maildir").empty());
}

} // namespace
} // namespace norvalis::test
