// The mail composer, driven through its buttons and fields, against a real SMTP server.
#include "UiTestSupport.h"

#include "platform/DocumentsFolder.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/Screen.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/ReceivedMail.h"
#include "tests/platform/support/SmtpTestServer.h"
#include "tests/platform/support/TemporaryFolder.h"
#include "tests/platform/support/TestLoop.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvalis::ui::test {
namespace {

// One call to the delegate, kept so that a test can check the results and their order after the
// event loop has run.
struct Report {
    MailComposeResult result;
    std::string error;
};

// Only records and never dismisses the composer. That leaves the composer open after a report, so
// a test can press Save, Send and Cancel one after another on the same one.
class Presenter : public Screen, public MailComposeViewControllerDelegate {
public:
    void mailComposeController(MailComposeViewController&, MailComposeResult result, const std::string& error) override
    {
        reports.push_back({result, error});
    }
    std::vector<Report> reports;
};

class MailComposeTest : public UiTest {
protected:
    // Settings and documents are redirected into the test's own folder, so a test starts without a
    // mail account and its drafts land where it can count them. The folder is checked first
    // because both paths are built from it.
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        UserDefaults::resetStandardUserDefaults(folder_.path() / "defaults.conf");
        DocumentsFolder::setOverride(folder_.path() / "documents");
    }
    // Undoes the redirections while folder_ still exists, since members are destroyed only after
    // TearDown. The settings move to another file name, so the account a test has set does not
    // stay in use.
    void TearDown() override
    {
        DocumentsFolder::setOverride({});
        UserDefaults::resetStandardUserDefaults(folder_.path() / "unused.conf");
        UiTest::TearDown();
    }
    // The export mail's composer, presented over a presenter that is its delegate.
    MailComposeViewController& presentComposer(Presenter& presenter)
    {
        auto* composer = new MailComposeViewController;
        // Set before presenting, so that each report of this composer lands in the presenter's
        // list.
        composer->setMailComposeDelegate(&presenter);
        composer->setToRecipients({QStringLiteral("-")});
        composer->setSubject(QStringLiteral("Plant Ω"));
        composer->setMessageBody(QStringLiteral("<H5>Norvalis Safety Tester</H5>"), true);
        // The length is given because the data holds zero bytes: a string built from the literal
        // alone would end after three bytes, at the first zero.
        composer->addAttachmentData(std::string("\xFF\xFEN\0O\0", 6), QStringLiteral("text/csv"),
                                    QStringLiteral("20260102030405.csv"));
        presenter.presentModal(composer, false);
        return *composer;
    }
    // Writes the server and the sender address together; with both set, canSendMail answers true.
    void setServer(const std::string& url)
    {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setString(url, "mailServer");
        defaults.setString("tester@example.org", "mailFrom");
    }
    // Replaces the To field as a user does: select all, type.
    static void typeRecipient(MailComposeViewController& composer, const QString& to)
    {
        composer.toField()->selectAll();
        QTest::keyClicks(composer.toField(), to);
    }

    // Runs the event loop until the composer's submission reported back.
    static bool sendEnds(const MailComposeViewController& composer)
    {
        // False means that thirty seconds passed with the send still running, so callers assert on
        // the result before they read the reports.
        return ::norvalis::test::waitUntil([&] { return !composer.isSending(); }, std::chrono::seconds(30));
    }
    // True only if all three buttons are on. A false result says that at least one is off, not
    // that all are.
    static bool buttonsEnabled(const MailComposeViewController& composer)
    {
        return composer.sendButton()->isEnabled() && composer.saveButton()->isEnabled()
               && composer.cancelButton()->isEnabled();
    }

    ::norvalis::test::TemporaryFolder folder_;
};

// The account is judged by the settings: canSendMail turns true once they are written, though this
// test starts no server for the address.
TEST_F(MailComposeTest, WithoutAnAccountThereIsNoComposerAndALogLineSaysWhatToSet)
{
    EXPECT_FALSE(MailComposeViewController::canSendMail());
    ASSERT_FALSE(logLines.empty());
    // Looks only at the last line logged, and only for the command the user has to run.
    EXPECT_NE(logLines.back().find("norvalis-cli settings mailServer"), std::string::npos) << logLines.back();
    setServer("smtp://127.0.0.1:1");
    EXPECT_TRUE(MailComposeViewController::canSendMail());
}

// The whole way of a mail: the fields show what the caller preset, the user changes the recipient,
// and the mail the server stored carries the changed recipient with the untouched subject and
// attachment.
TEST_F(MailComposeTest, ShowsTheFieldsAndSendsWhatTheUserEdited)
{
    ::norvalis::test::SmtpTestServer server("127.0.0.1", folder_.path() / "maildir");
    // The port goes into the server address below, so the test ends here if there is none.
    ASSERT_GT(server.port(), 0);
    setServer("smtp://127.0.0.1:" + std::to_string(server.port()));
    Presenter& presenter = showRoot<Presenter>();
    MailComposeViewController& composer = presentComposer(presenter);

    EXPECT_EQ(composer.toField()->text(), QStringLiteral("-"));
    EXPECT_EQ(composer.subjectField()->text(), QStringLiteral("Plant Ω"));
    EXPECT_EQ(composer.bodyView()->toPlainText(), QStringLiteral("Norvalis Safety Tester")); // rendered, no tags
    EXPECT_EQ(composer.attachmentLabel()->text(), QStringLiteral("20260102030405.csv"));
    EXPECT_TRUE(composer.isVisible());

    typeRecipient(composer, QStringLiteral("site@example.org"));
    click(*composer.sendButton(), composer.sendButton()->rect().center());
    // The click only starts the submission; the report arrives while the event loop runs, so
    // nothing is checked before this wait.
    ASSERT_TRUE(sendEnds(composer));
    ASSERT_EQ(presenter.reports.size(), 1u);
    EXPECT_EQ(presenter.reports[0].result, MailComposeResult::Sent) << presenter.reports[0].error;
    EXPECT_EQ(presenter.presentedScreen(), &composer); // closing is the delegate's call

    const std::vector<QJsonObject> mails = ::norvalis::test::receivedMail(folder_.path() / "maildir");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["to"].toString(), QStringLiteral("site@example.org"));
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Plant Ω"));
    // These are the six bytes given to presentComposer, in hex: the zero bytes and the two bytes
    // above 7F arrive unchanged.
    EXPECT_EQ(mails[0]["attachments"].toArray()[0].toObject()["hex"].toString(), QStringLiteral("fffe4e004f00"));
}

// One composer goes through three endings in a row. The server is told to refuse the address typed
// before Send, so the send fails on the recipient and not on the connection.
TEST_F(MailComposeTest, SaveCancelAndAFailedSendEachReportTheirResult)
{
    ::norvalis::test::SmtpTestServer server("127.0.0.1", folder_.path() / "maildir", {"--refuse", "site@example.org"});
    ASSERT_GT(server.port(), 0);
    setServer("smtp://127.0.0.1:" + std::to_string(server.port()));
    Presenter& presenter = showRoot<Presenter>();
    MailComposeViewController& composer = presentComposer(presenter);

    // Pressed before the recipient is typed: the draft checked below must still hold the preset
    // "-".
    click(*composer.saveButton(), composer.saveButton()->rect().center());
    typeRecipient(composer, QStringLiteral("site@example.org"));
    composer.sendButton()->click();
    ASSERT_TRUE(sendEnds(composer));
    // Cancel has to wait until the send has ended, because the buttons are off while one runs.
    composer.cancelButton()->click();

    ASSERT_EQ(presenter.reports.size(), 3u);
    EXPECT_EQ(presenter.reports[0].result, MailComposeResult::Saved);
    EXPECT_EQ(presenter.reports[1].result, MailComposeResult::Failed);
    // The server's own words must reach the delegate, not just the fact that the send failed.
    EXPECT_NE(presenter.reports[1].error.find("recipient refused by policy"), std::string::npos)
        << presenter.reports[1].error;
    EXPECT_EQ(presenter.reports[2].result, MailComposeResult::Cancelled);

    const std::filesystem::path drafts = folder_.path() / "documents" / "Drafts";
    // A default directory iterator marks the end, so this counts the entries. Exactly one means
    // that neither the failed send nor Cancel left a draft of its own.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(drafts), {}), 1);
    // The first entry can be read because the count above was asserted to be one; receivedMail
    // gets the path of that entry, not of the Drafts folder.
    const std::vector<QJsonObject> draft =
        ::norvalis::test::receivedMail(std::filesystem::directory_iterator(drafts)->path());
    ASSERT_EQ(draft.size(), 1u);
    EXPECT_EQ(draft[0]["to"].toString(), QStringLiteral("-"));
    // White space around the body is ignored, but the tags must be there: the draft keeps the HTML
    // and not the rendered text.
    EXPECT_EQ(draft[0]["html"].toString().trimmed(), QStringLiteral("<H5>Norvalis Safety Tester</H5>"));
    EXPECT_TRUE(::norvalis::test::receivedMail(folder_.path() / "maildir").empty());
}

// A server that accepts and stays silent until the test answers: the window keeps running (a
// timer fires, the test's own socket is served from the same loop) while the send waits, the
// buttons stay off, and the server's answer arrives as the result afterwards.
TEST_F(MailComposeTest, TheWindowKeepsRunningWhileTheServerIsSilent)
{
    ::norvalis::test::LoopbackPeer silent;
    ASSERT_GT(silent.port(), 0);
    setServer("smtp://127.0.0.1:" + std::to_string(silent.port()));
    Presenter& presenter = showRoot<Presenter>();
    MailComposeViewController& composer = presentComposer(presenter);
    typeRecipient(composer, QStringLiteral("site@example.org"));

    // Counts timer events on the test's own thread. They can only arrive while its event loop
    // runs, so a send that blocked the thread would leave the count at zero.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    composer.sendButton()->click();
    // Checked straight after the click, with no event loop run between: the submission counts as
    // running from the click on.
    EXPECT_TRUE(composer.isSending());
    EXPECT_FALSE(buttonsEnabled(composer));
    ASSERT_TRUE(silent.accept());
    // Five ticks of 10 ms are about 50 ms of running loop with the server connected and silent.
    EXPECT_TRUE(::norvalis::test::waitUntil([&] { return ticks >= 5; }));
    composer.sendButton()->click(); // off: no second submission
    EXPECT_TRUE(presenter.reports.empty());
    EXPECT_TRUE(composer.isSending());

    // Sent in place of the SMTP greeting. A reply code starting with 5 is a permanent failure, so
    // the send ends with this text as its error.
    const std::string refusal = "554 no service here today\r\n";
    ASSERT_TRUE(silent.write(std::vector<std::uint8_t>(refusal.begin(), refusal.end())));
    silent.closeClient();
    ASSERT_TRUE(sendEnds(composer));
    ASSERT_EQ(presenter.reports.size(), 1u);
    EXPECT_EQ(presenter.reports[0].result, MailComposeResult::Failed);
    EXPECT_NE(presenter.reports[0].error.find("no service here today"), std::string::npos) << presenter.reports[0].error;
    // After a failure the buttons are on again, so the user can correct the mail and try once
    // more.
    EXPECT_TRUE(buttonsEnabled(composer));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The composer (or the screen under it) closes while the server is silent: the submission ends
// on its own later and reports to nobody, touching nothing that is gone.
TEST_F(MailComposeTest, ClosingWhileASendRunsTouchesNothingThatIsGone)
{
    struct Case {
        const char* name;
        bool presenterGoes; // else only the composer
    };
    // In both cases the send is started, the widget is deleted, and only then does the server
    // answer.
    for (const Case c : {Case{"composer closed", false}, Case{"presenter closed", true}}) {
        SCOPED_TRACE(c.name);
        ::norvalis::test::LoopbackPeer silent;
        ASSERT_GT(silent.port(), 0);
        setServer("smtp://127.0.0.1:" + std::to_string(silent.port()));
        // Held by the test and not shown through showRoot, so that the test can destroy the
        // presenter itself in the middle of a send.
        auto presenter = std::make_unique<Presenter>();
        MailComposeViewController* composer = &presentComposer(*presenter);
        typeRecipient(*composer, QStringLiteral("site@example.org"));
        // Points into the presenter, so it dangles once the presenter is gone; it is read only
        // under the check for a living presenter below.
        std::vector<Report>* reports = &presenter->reports;
        composer->sendButton()->click();
        // Waits for the connection before anything is deleted, so the submission is really under
        // way at that moment.
        ASSERT_TRUE(silent.accept());
        if (c.presenterGoes)
            presenter.reset();
        else
            delete composer;

        const std::string refusal = "554 gone\r\n";
        ASSERT_TRUE(silent.write(std::vector<std::uint8_t>(refusal.begin(), refusal.end())));
        silent.closeClient();
        QTest::qWait(300); // the thread ends on the refusal; its end must find nothing to report to
        // Holds in both cases: a deleted composer must not leave an application-wide cursor
        // behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (presenter) {
            EXPECT_TRUE(reports->empty());
        }
    }
}

} // namespace
} // namespace norvalis::ui::test
