// The report's export menu and what follows each choice: the PDF, the CSV, and the export mail
// through the composer to a real SMTP server on loopback, with each result's alert and "OK".
#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/MailInProgress.h"
#include "history/model/CsvExport.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonMenu.h"
#include "platform/ui/MailComposeViewController.h"
#include "tests/history/model/PdfTools.h"
#include "tests/history/screen/HistoryScreenTest.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/ReceivedMail.h"
#include "tests/platform/support/SmtpTestServer.h"
#include "tests/platform/support/TemporaryFolder.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/storage/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace norvalis::test {
namespace {

std::vector<std::filesystem::path> filesWith(const std::filesystem::path& folder, const char* extension)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    return found;
}

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportMenuScreenTest : public HistoryScreenTest {
protected:
    // Runs the event loop until the composer's submission (off the main thread) reported back.
    static bool sendEnds(const ui::MailComposeViewController& composer)
    {
        return waitUntil([&] { return !composer.isSending(); }, std::chrono::seconds(30));
    }
    void SetUp() override
    {
        HistoryScreenTest::SetUp();
        mailInProgress = false;
    }
    void TearDown() override
    {
        server_.reset();
        mailInProgress = false;
        HistoryScreenTest::TearDown();
    }
    HistoryViewController& openReport()
    {
        root_ = &showRoot<ui::Screen>();
        showWindow();
        selectedRecordId = storeRecord("Plant room", 2);
        report_ = new HistoryViewController;
        root_->presentModal(report_, false);
        return *report_;
    }
    // A real SMTP server on loopback as the account of the settings.
    void startServer(const std::vector<std::string>& options = {})
    {
        server_ = std::make_unique<SmtpTestServer>("127.0.0.1", mail_.path() / "maildir", options);
        ASSERT_GT(server_->port(), 0);
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setString("smtp://127.0.0.1:" + std::to_string(server_->port()), "mailServer");
        defaults.setString("tester@example.org", "mailFrom");
    }
    // Taps the share button, then the menu's button `index`.
    void choose(int index)
    {
        ui::test::click(*report_->shareButton(), report_->shareButton()->rect().center());
        ui::ButtonMenu* menu = report_->exportMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        QPushButton* button = menu->button(index);
        ui::test::click(*button, button->rect().center());
    }
    ui::MailComposeViewController* composer() const
    {
        return report_ ? dynamic_cast<ui::MailComposeViewController*>(report_->presentedScreen()) : nullptr;
    }
    // The message of the alert showing, tapping its "OK"; empty when none shows.
    std::string answerAlert()
    {
        ui::Alert* alert = ui::Alert::current();
        if (!alert)
            return {};
        const std::string message = alert->message().toStdString();
        EXPECT_EQ(alert->title(), "Tips");
        EXPECT_EQ(alert->buttonTitle(), "OK");
        ui::test::click(*alert->button(), alert->button()->rect().center());
        flushDeletes();
        return message;
    }
    bool reportIsOpen() const { return report_ && (top() == report_ || top()->presentingScreen() == report_); }

    ui::Screen* root_ = nullptr;
    QPointer<HistoryViewController> report_; // gone once "OK" has closed the report
    TemporaryFolder mail_; // not a TempDocuments: that would become the documents folder
    std::unique_ptr<SmtpTestServer> server_;
};

TEST_F(ExportMenuScreenTest, ShareShowsTheFiveChoicesAndCancelDoesNothing)
{
    openReport();
    choose(HistoryViewController::kCancel);
    ui::ButtonMenu* menu = report_->exportMenu();
    ASSERT_EQ(menu->numberOfButtons(), 5);
    EXPECT_EQ(menu->cancelIndex(), 4);
    const char* titles[] = {"Email", "Export to CSV", "Export to PDF", "Export test report", "Cancel"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menu->button(i)->text(), titles[i]);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(ui::Alert::current(), nullptr);
    EXPECT_EQ(top(), report_);

    ui::test::click(*report_->shareButton(), report_->shareButton()->rect().center());
    EXPECT_EQ(report_->exportMenu(), menu); // made once, shown again
    screenshot("export-menu.png");
}

TEST_F(ExportMenuScreenTest, ExportToPdfWritesTheReportAndOkOnlyClosesTheAlert)
{
    openReport();
    mailInProgress = true; // left by an earlier mail
    choose(HistoryViewController::kExportPdf);
    EXPECT_FALSE(mailInProgress);
    const std::vector<std::filesystem::path> pdfs = filesWith(documents.folder(), ".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].stem().string().size(), 14u);
    EXPECT_EQ(contents(pdfs[0]).substr(0, 5), "%PDF-");
    EXPECT_EQ(report_->getPDFHeight(), 120 + 2 * 20);
    EXPECT_EQ(answerAlert(), "Save the file success");
    EXPECT_EQ(top(), report_);
}

TEST_F(ExportMenuScreenTest, ExportTestReportWritesItOnThePaperOfTheSetting)
{
    UserDefaults::standardUserDefaults().setString("letter", "paperSize");
    openReport();
    choose(HistoryViewController::kExportReport);
    const std::vector<std::filesystem::path> pdfs = filesWith(documents.folder(), ".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].stem().string().size(), 14u);
    const std::string info = PdfTools::run("pdfinfo " + PdfTools::quoted(pdfs[0]));
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    const std::string text = PdfTools::run("pdftotext -layout " + PdfTools::quoted(pdfs[0]) + " -");
    EXPECT_NE(text.find("Test report"), std::string::npos);
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos);
    EXPECT_EQ(answerAlert(), "Save the file success");
    EXPECT_EQ(top(), report_);
}

// No account: the CSV stays in the documents folder under its export name, and the alert says
// where and which setting sends mail; its "OK" leaves the report open.
TEST_F(ExportMenuScreenTest, WithoutAnAccountEmailKeepsTheCsvInTheDocumentsAndSaysWhere)
{
    openReport();
    choose(HistoryViewController::kEmail);
    EXPECT_EQ(composer(), nullptr);
    EXPECT_NE(logIndex("norvalis-cli settings mailServer"), -1);
    const std::vector<std::filesystem::path> csvs = filesWith(documents.folder(), ".csv");
    ASSERT_EQ(csvs.size(), 1u);
    EXPECT_EQ(csvs[0], documents.folder() / (report_->timeStr() + ".csv"));
    EXPECT_EQ(contents(csvs[0]), CsvExport::bytes(report_->export_str()));
    const std::string message = answerAlert();
    EXPECT_NE(message.find(csvs[0].string()), std::string::npos) << message;
    EXPECT_NE(message.find("mailServer"), std::string::npos) << message;
    EXPECT_TRUE(reportIsOpen());
    EXPECT_TRUE(std::filesystem::exists(csvs[0])) << "nothing removes it";
}

TEST_F(ExportMenuScreenTest, ASentMailCarriesTheCsvAndOkClosesTheComposerOnly)
{
    startServer();
    openReport();
    choose(HistoryViewController::kEmail);
    ui::MailComposeViewController* mailComposer = composer();
    ASSERT_NE(mailComposer, nullptr);
    EXPECT_EQ(mailComposer->toField()->text(), "-");
    EXPECT_EQ(mailComposer->subjectField()->text(), "Plant room");
    const std::string csv = report_->deletefile();
    EXPECT_EQ(std::filesystem::path(csv).filename().string(), report_->timeStr() + ".csv");
    EXPECT_NE(std::filesystem::path(csv).parent_path(), documents.folder());
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(csv).parent_path()).permissions()
                  & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    screenshot("export-mail-composer.png");

    mailComposer->toField()->selectAll();
    QTest::keyClicks(mailComposer->toField(), QStringLiteral("site@example.org"));
    ui::test::click(*mailComposer->sendButton(), mailComposer->sendButton()->rect().center());
    ASSERT_TRUE(sendEnds(*mailComposer));
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_EQ(composer(), mailComposer); // stays open under the alert
    EXPECT_EQ(answerAlert(), "Mail sent successfully");
    EXPECT_EQ(composer(), nullptr);
    EXPECT_EQ(top(), report_);

    const std::vector<QJsonObject> mails = receivedMail(mail_.path() / "maildir");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Plant room"));
    const QJsonArray attachments = mails[0]["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2) << "the CSV and the test report beside it";
    const QJsonObject attachment = attachments[0].toObject();
    EXPECT_EQ(attachment["name"].toString().toStdString(), report_->timeStr() + ".csv");
    EXPECT_EQ(attachment["type"].toString(), QStringLiteral("text/csv"));
    EXPECT_EQ(QByteArray::fromHex(attachment["hex"].toString().toLatin1()).toStdString(),
              CsvExport::bytes(report_->export_str()));
    const QJsonObject report = attachments[1].toObject();
    EXPECT_EQ(report["name"].toString().toStdString(), report_->timeStr() + ".pdf");
    EXPECT_EQ(report["type"].toString(), QStringLiteral("application/pdf"));
    const QByteArray pdf = QByteArray::fromHex(report["hex"].toString().toLatin1());
    const std::filesystem::path received = mail_.path() / "received.pdf";
    std::ofstream(received, std::ios::binary).write(pdf.constData(), pdf.size());
    const std::string text = PdfTools::run("pdftotext " + PdfTools::quoted(received) + " -");
    EXPECT_NE(text.find("Test report"), std::string::npos);
    EXPECT_NE(text.find("Plant room"), std::string::npos);
}

TEST_F(ExportMenuScreenTest, EachMailResultHasItsAlertAndItsOk)
{
    struct Case {
        const char* name;
        const char* button; // of the composer
        const char* message;
        bool composerOpenUnderAlert;
        bool reportOpenAfterOk;
    };
    const Case cases[] = {
        {"cancelled", "Cancel", "Mail Send Cancel", false, false},
        {"saved", "Save", "Mail saved successfully", false, false},
        {"failed", "Send", "Failed to send mail", true, true},
    };
    startServer({"--refuse=-@example.org"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openReport();
        choose(HistoryViewController::kEmail);
        ui::MailComposeViewController* mailComposer = composer();
        ASSERT_NE(mailComposer, nullptr);
        const std::string csv = report_->deletefile();
        QPushButton* button = std::string(c.button) == "Cancel" ? mailComposer->cancelButton()
                              : std::string(c.button) == "Save" ? mailComposer->saveButton()
                                                                : mailComposer->sendButton();
        const bool sends = button == mailComposer->sendButton(); // Cancel and Save close it at once
        ui::test::click(*button, button->rect().center());
        if (sends) {
            ASSERT_TRUE(sendEnds(*mailComposer));
        }
        EXPECT_FALSE(std::filesystem::exists(csv));
        EXPECT_EQ(composer() != nullptr, c.composerOpenUnderAlert);
        EXPECT_EQ(answerAlert(), c.message);
        EXPECT_EQ(composer(), nullptr);
        EXPECT_EQ(reportIsOpen(), c.reportOpenAfterOk);
        EXPECT_EQ(top() == root_, !c.reportOpenAfterOk);
    }
    EXPECT_EQ(filesWith(documents.folder() / "Drafts", ".eml").size(), 1u);
}

// The report closes while the composer's send waits for a silent server: when the server
// answers at last, no alert shows and nothing that is gone is touched.
TEST_F(ExportMenuScreenTest, TheReportClosingWhileASendRunsTouchesNothingThatIsGone)
{
    LoopbackPeer silent;
    ASSERT_GT(silent.port(), 0);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("smtp://127.0.0.1:" + std::to_string(silent.port()), "mailServer");
    defaults.setString("tester@example.org", "mailFrom");
    openReport();
    choose(HistoryViewController::kEmail);
    QPointer<ui::MailComposeViewController> mailComposer = composer();
    ASSERT_NE(mailComposer, nullptr);
    mailComposer->toField()->selectAll();
    QTest::keyClicks(mailComposer->toField(), QStringLiteral("site@example.org"));
    mailComposer->sendButton()->click();
    ASSERT_TRUE(silent.accept());
    EXPECT_TRUE(mailComposer->isSending());
    screenshot("export-mail-sending.png");

    delete report_.data();
    const std::string refusal = "554 closed\r\n";
    ASSERT_TRUE(silent.write(std::vector<std::uint8_t>(refusal.begin(), refusal.end())));
    silent.closeClient();
    QTest::qWait(300); // the thread ends on the refusal; its end must find nothing to report to
    flushDeletes();
    EXPECT_EQ(mailComposer, nullptr);
    EXPECT_EQ(ui::Alert::current(), nullptr);
    EXPECT_EQ(top(), root_);
}

TEST_F(ExportMenuScreenTest, ACsvExportAfterAMailLeavesTheReportOpenAndKeepsTheUsersFile)
{
    startServer();
    openReport();
    choose(HistoryViewController::kExportCsv);
    const std::string exported = report_->deletefile();
    EXPECT_EQ(answerAlert(), "Save the file success");

    // The mail's CSV is written in the same second (very likely) under the same name, but
    // elsewhere: removing it leaves the user's export alone.
    choose(HistoryViewController::kEmail);
    ASSERT_NE(composer(), nullptr);
    composer()->cancelButton()->click();
    EXPECT_TRUE(std::filesystem::exists(exported));
    EXPECT_EQ(answerAlert(), "Mail Send Cancel");
    EXPECT_EQ(top(), root_); // "OK" after a closed composer closes the report

    openReport();
    choose(HistoryViewController::kExportCsv);
    EXPECT_FALSE(mailInProgress);
    EXPECT_EQ(answerAlert(), "Save the file success");
    EXPECT_EQ(top(), report_);
}

// Files that cannot be written (a write error injected at the file layer, as a full disk gives):
// each choice says "The file could not be saved." and leaves no file, and no mail is composed,
// so none goes out with a short attachment.
TEST_F(ExportMenuScreenTest, AFileThatCannotBeWrittenIsNeitherReportedSavedNorMailed)
{
    startServer();
    openReport();
    for (const int choice : {HistoryViewController::kExportCsv, HistoryViewController::kExportPdf,
                             HistoryViewController::kEmail}) {
        SCOPED_TRACE(choice);
        {
            FileSizeLimit limit(16);
            choose(choice);
        }
        EXPECT_EQ(composer(), nullptr);
        if (choice == HistoryViewController::kEmail)
            screenshot("export-mail-not-saved.png");
        EXPECT_EQ(answerAlert(), HistoryViewController::kNotSavedMessage);
        EXPECT_EQ(top(), report_) << "\"OK\" leaves the report open to try again";
    }
    EXPECT_TRUE(filesWith(documents.folder(), ".csv").empty());
    EXPECT_TRUE(filesWith(documents.folder(), ".pdf").empty());
}

// Runs in a network namespace of its own, where the machine has no route anywhere: the test
// starts this program again under `unshare -n` for the part that needs it.
TEST_F(ExportMenuScreenTest, WithoutANetworkEmailSaysSoAndWritesNothing)
{
    if (!qEnvironmentVariableIsSet("NORVALIS_TEST_WITHOUT_NETWORK")) {
        if (std::system("unshare -n true 2>/dev/null") != 0)
            GTEST_SKIP() << "network namespaces are not permitted here (needs root: unshare -n)";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const int status = std::system(("unshare -n env NORVALIS_TEST_WITHOUT_NETWORK=1 '" + self
                                        + "' --gtest_filter=ExportMenuScreenTest.WithoutANetwork* >/dev/null 2>&1")
                                           .c_str());
        EXPECT_EQ(status, 0) << "the run inside the namespace failed; run it by hand to see why";
        return;
    }
    openReport();
    choose(HistoryViewController::kEmail);
    EXPECT_FALSE(mailInProgress);
    EXPECT_TRUE(report_->deletefile().empty()); // no CSV written
    EXPECT_EQ(composer(), nullptr);
    EXPECT_EQ(answerAlert(), HistoryViewController::kNoNetworkMessage);
    EXPECT_EQ(top(), report_);

    mailInProgress = true; // an earlier mail of this run
    choose(HistoryViewController::kEmail);
    EXPECT_EQ(answerAlert(), HistoryViewController::kNoNetworkMessage);
    EXPECT_EQ(top(), root_);
}

} // namespace
} // namespace norvalis::test
