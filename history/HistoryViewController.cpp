/*
 * Shows one record's measurements as a table and sends the same data out as mail, CSV or PDF. When
 * the view appears with an empty table, the record named by selectedRecordId is read through
 * LockedRead; showReport() then fills report_ and verdicts_, which the table callbacks and the
 * exports draw on. The menu leads either to a file in the documents folder, with an alert about
 * the outcome, or to SendMail(), which presents a composer that answers through
 * mailComposeController(). The shared flag mailInProgress decides what "OK" on this screen's
 * alerts does.
 */
#include "history/HistoryViewController.h"

#include "history/HistoryCellViewController.h"
#include "history/HistorySelection.h"
#include "history/LockedRead.h"
#include "history/MailInProgress.h"
#include "history/PaperTable.h"
#include "history/model/CsvExport.h"
#include "history/model/ExportFormat.h"
#include "history/model/ExportMail.h"
#include "history/model/ReportPdf.h"
#include "history/model/TestReport.h"
#include "history/model/ReportTableLayout.h"
#include "live/SessionRow.h"
#include "live/model/SessionTableLayout.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonMenu.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"
#include "storage/ServiceDao.h"

#include "ui_HistoryViewController.h"

#include <QDir>
#include <QFile>

#include <system_error>

namespace norvalis {

using ui::View;

namespace {

// Vertical layout: the divider covers 43 to 45 across the tool bar's lower edge at 44, the header
// row runs from 45 to 75, and the table starts at 74, so it overlaps the header by one unit.
constexpr double kDividerY = 43;
constexpr double kHeaderY = 45;
constexpr double kHeaderHeight = 30;
constexpr double kTableY = 74;


// The text a column shows of a measurement; the Comments column stays empty.
std::string columnText(const MeasureData& measure, int tag)
{
    switch (tag) {
    case 1: return measure.dataName();
    case 2: return measure.function();
    case 3: return measure.parameters();
    case 4: return measure.result();
    case 5: return measure.dateTime();
    default: return {};
    }
}

} // namespace

HistoryViewController::HistoryViewController(QWidget* parent) : ui::Screen(parent) {}

// Defined here and not in the header, where several classes held by unique_ptr are only declared
// and could not be destroyed.
HistoryViewController::~HistoryViewController() = default;

void HistoryViewController::loadView()
{
    ui_ = std::make_unique<Ui::HistoryViewController>();
    ui_->setupUi(this);
    resize(ui::MainScreen::size().toSize());
}

ui::Label* HistoryViewController::historyTitle() const { return ui_ ? ui_->historyTitle : nullptr; }
ui::Button* HistoryViewController::shareButton() const { return ui_ ? ui_->shareButton : nullptr; }
ui::Button* HistoryViewController::backButton() const { return ui_ ? ui_->backButton : nullptr; }

void HistoryViewController::viewDidLoad()
{
    // The connection comes first because LockedRead keeps a reference to it. In the class dao_ is
    // declared ahead of reportRead_, so it is destroyed after it and the reference stays valid for
    // the reader's whole life.
    dao_ = LockedRead::database();
    reportRead_ = std::make_unique<LockedRead>(*dao_);
    const double width = ui::MainScreen::size().width();
    View::setBackground(*this, ui::Colors::pattern(QStringLiteral("background.png")));
    ui_->toolBar->setGeometry(0, 0, static_cast<int>(width), 44);
    ui_->toolBar->setImage(QStringLiteral("izan_contrast_tab.png"));
    ui_->backButton->setImage(QStringLiteral("izan_home_button_back.png"));
    ui_->backButton->onTouchUpInside([this] { pressHistoryBack(); });
    ui_->historyTitle->setTextColor(Qt::white);
    ui_->historyTitle->setFont(ui::Fonts::named(QStringLiteral("Arial"), 18));
    ui_->historyTitle->setShrinkToFit(true);
    ui_->shareButton->move(static_cast<int>(width) - 58, 7);
    ui_->shareButton->setTitleColor(Qt::white);
    ui_->shareButton->setTitleFont(ui::Fonts::named(QStringLiteral("helvetica"), 14));
    ui_->shareButton->setBackgroundImage(QStringLiteral("izan_scenario_details_button.png"));
    ui_->shareButton->onTouchUpInside([this] { pressShare(); });

    auto* divider = new ui::ImageView(QStringLiteral("izan_all_line.png"), this);
    View::setFrame(*divider, 0, kDividerY, width, 2);
    View::addSubview(*this, *divider);
    addColumnHeader();
    initTableView();
}

void HistoryViewController::addColumnHeader()
{
    for (const auto& column : SessionTableLayout::kColumns) {
        auto* label = new ui::Label(QString::fromLatin1(column.header), this);
        View::setFrame(*label, column.x, kHeaderY, column.width, kHeaderHeight);
        View::setBackground(*label, ui::Colors::tableHeader());
        label->setTextColor(Qt::white);
        label->setFont(ui::Fonts::named(QStringLiteral("Arial"), 9));
        label->setAlignment(Qt::AlignCenter);
        View::addSubview(*this, *label);
    }
    // The rules are added after the labels, whose filled backgrounds would otherwise cover them.
    for (int x : SessionTableLayout::kRuleX)
        View::filled(*this, QRectF(x, kHeaderY, 1, kHeaderHeight), ui::Colors::tableRule());
}

void HistoryViewController::initTableView()
{
    const QSizeF screen = ui::MainScreen::size();
    tableView_ = PaperTable::add(*this, QRectF(0, kTableY, screen.width(), screen.height() - kTableY), this, this);
    tableView_->setAccessibleName(QStringLiteral("Measurements"));
}

void HistoryViewController::viewDidAppear(bool animated)
{
    ui::Screen::viewDidAppear(animated);
    // Rows already read are kept when the view appears again. An empty table is read again each
    // time, whether the record has no measurements or its read failed.
    if (tableView_->numberOfRows() == 0)
        getMeasureData();
}

void HistoryViewController::getMeasureData()
{
    // The first lambda may run many times, as LockedRead repeats it while the database is locked,
    // so it changes nothing on screen until the load has succeeded.
    reportRead_->run(
        [this] {
            const RecordReport report = RecordReport::load(*dao_, selectedRecordId);
            // load() returns a report in either case, so lastError() is what tells a failed read
            // from a record without measurements. Returning false lets LockedRead choose between a
            // retry and the failure message.
            if (!dao_->lastError().empty())
                return false;
            showReport(report);
            return true;
        },
        [this] { reportRead_->sayNotRead("report"); });
}

void HistoryViewController::showReport(const RecordReport& report)
{
    // report_ and verdicts_ must both be in place before reloadData(), because the table callbacks
    // that fill the rows read them.
    report_ = report;
    if (!report_.measures().empty())
        ui_->historyTitle->setText(QString::fromStdString(recordNames()));
    // Cleared first so that no verdict of an earlier read remains; if an id occurs twice, the
    // later verdict wins.
    verdicts_.clear();
    dao_->forEachVerdictOfId(selectedRecordId,
                             [this](const CaptureVerdict& verdict) { verdicts_[verdict.dataId] = verdict; });
    tableView_->reloadData();
}

std::string HistoryViewController::mailTitle() const
{
    return report_.record() ? report_.record()->projectName() : std::string();
}

std::string HistoryViewController::recordNames() const
{
    return report_.measures().empty() ? std::string() : report_.measures().front().recordName();
}

float HistoryViewController::getCellHeight(const std::string& parameters, const std::string& result)
{
    return layout_.getCellHeight(parameters, result);
}

int HistoryViewController::numberOfRows(ui::Table&)
{
    return static_cast<int>(report_.measures().size());
}

// rowAt() takes its height from here too, so the drawn row and the space the table gives it agree.
float HistoryViewController::heightForRow(ui::Table&, int row)
{
    const MeasureData& measure = report_.measures()[static_cast<size_t>(row)];
    return getCellHeight(measure.parameters(), measure.result());
}

ui::TableRow* HistoryViewController::rowAt(ui::Table& table, int index)
{
    const MeasureData& measure = report_.measures()[static_cast<size_t>(index)];
    ui::TableRow* row = SessionRow::reused(table);
    if (!row)
        row = SessionRow::make();
    // A measurement without a stored verdict gets a default CaptureVerdict. find() is used because
    // operator[] would add an entry to verdicts_, which the exports also read.
    const auto verdict = verdicts_.find(measure.dataId());
    SessionRow::show(*row, heightForRow(table, index), [&measure](int tag) { return columnText(measure, tag); },
                     verdict != verdicts_.end() ? verdict->second : CaptureVerdict{});
    return row;
}

void HistoryViewController::didSelectRow(ui::Table&, int row)
{
    // Must be set before the detail screen is presented, as that screen takes its measurement from
    // this id.
    selectedDataId = report_.measures()[static_cast<size_t>(row)].dataId();
    presentModal(new HistoryCellViewController, true);
}

void HistoryViewController::pressHistoryBack()
{
    dismissModal(true);
}

bool HistoryViewController::escape()
{
    pressHistoryBack();
    return true;
}

void HistoryViewController::pressShare()
{
    showMenu();
}

void HistoryViewController::showMenu()
{
    // Made once and reused. The titles stand in the order of MenuIndex, since
    // clickedButtonAtIndex() gets only a position: "Export to PDF" is third, so index 2,
    // kExportPdf.
    if (!menu_)
        menu_ = new ui::ButtonMenu({QStringLiteral("Email"), QStringLiteral("Export to CSV"),
                                    QStringLiteral("Export to PDF"), QStringLiteral("Export test report"),
                                    QStringLiteral("Cancel")},
                                   kCancel, this, this);
    menu_->showMenu();
}

// The three exports lower mailInProgress, which an earlier mail may have left set; otherwise "OK"
// on their alert would close the report as well.
void HistoryViewController::clickedButtonAtIndex(ui::ButtonMenu& menu, int buttonIndex)
{
    menu.hideMenu();
    switch (buttonIndex) {
    case kEmail:
        if (!connectedToNetwork()) {
            alertWithTitle(QString(), QString::fromUtf8(kNoNetworkMessage));
            return;
        }
        // Set before SendMail(), which lowers it again when there is no mail account or the CSV
        // cannot be written.
        mailInProgress = true;
        SendMail();
        return;
    case kExportCsv:
        mailInProgress = false;
        ExportCVS();
        return;
    case kExportPdf:
        mailInProgress = false;
        ExportPDF();
        return;
    case kExportReport:
        mailInProgress = false;
        ExportTestReport();
        return;
    default:
        return; // the cancel button
    }
}

bool HistoryViewController::connectedToNetwork()
{
    return Reachability::connectedToNetwork();
}

std::string HistoryViewController::getExportTime()
{
    return CsvExport::getExportTime();
}

std::string HistoryViewController::getMessages()
{
    return writeCsvInto(DocumentsFolder::path());
}

// timeStr_ and deletefile_ are set before the write and keep their new values even when it fails,
// so callers must judge success by the returned path, which is then empty.
std::string HistoryViewController::writeCsvInto(const std::filesystem::path& folder)
{
    timeStr_ = getExportTime();
    const std::filesystem::path path = ExportFormat::csv().pathIn(folder, timeStr_);
    deletefile_ = path.string();
    std::string error;
    if (!ExportFormat::csv().write(report_, verdicts_, path, &error)) {
        Log::line("report: cannot write " + deletefile_ + ": " + error);
        return {};
    }
    return deletefile_;
}

std::string HistoryViewController::getMailMessages()
{
    // One folder serves all mails of this screen. If it cannot be created the object is dropped,
    // so the next mail tries again instead of meeting the same invalid folder.
    if (!mailFolder_)
        mailFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/norvalis-mail-XXXXXX"));
    if (!mailFolder_->isValid()) {
        Log::line("report: cannot create a temporary folder for the mail: " + mailFolder_->errorString().toStdString());
        mailFolder_.reset();
        return {};
    }
    return writeCsvInto(mailFolder_->path().toStdString());
}

// The mail's CSV is its own copy in a private folder: removing it after the mail never touches
// a CSV that the user exported into the documents folder in the same second.
void HistoryViewController::SendMail()
{
    // Checked first, so that without an account no private copy is written and the CSV goes to the
    // documents folder instead.
    if (!ui::MailComposeViewController::canSendMail()) {
        keepCsvWithoutAccount();
        return;
    }
    const std::string path = getMailMessages();
    if (path.empty()) {
        // Nothing goes out without its whole attachment; "OK" leaves the report open.
        mailInProgress = false;
        alertWithTitle(QString(), QString::fromUtf8(kNotSavedMessage));
        return;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line("report: cannot read " + path + ": " + file.errorString().toStdString());
        return;
    }
    const QByteArray csv = file.readAll();
    // The test report goes beside the CSV; a mail without it is still worth sending.
    const QByteArray report = testReport().document();
    if (report.isEmpty())
        Log::line("report: the test report could not be drawn for the mail");
    // timeStr_ is the stamp getMailMessages() has just given the CSV, so the message has to be
    // built after that call.
    const MailMessage mail = ExportMail::message(mailTitle(), timeStr_, csv.toStdString(), report.toStdString());
    auto* composer = new ui::MailComposeViewController;
    composer->setMailComposeDelegate(this);
    composer->setToRecipients({QString::fromStdString(mail.to.front())});
    composer->setSubject(QString::fromStdString(mail.subject));
    composer->setMessageBody(QString::fromStdString(mail.body), mail.bodyIsHtml);
    for (const MailAttachment& attachment : mail.attachments)
        composer->addAttachmentData(attachment.bytes, QString::fromStdString(attachment.mimeType),
                                    QString::fromStdString(attachment.fileName));
    presentModal(composer, true);
}

// With no mail account set nothing else tells the user why no mail opens: the alert says it,
// and where the CSV is.
void HistoryViewController::keepCsvWithoutAccount()
{
    // Lowered before the alert, so that "OK" leaves the report open.
    mailInProgress = false;
    const std::string path = getMessages();
    alertWithTitle(QString(), path.empty() ? QString::fromUtf8(kNotSavedMessage)
                                           : QString::fromUtf8(kNoAccountMessage).arg(QString::fromStdString(path)));
}

void HistoryViewController::mailComposeController(ui::MailComposeViewController&, ui::MailComposeResult result,
                                                  const std::string& error)
{
    // The copy can go whatever the result, since the composer was given the attachment as bytes
    // and not as a path. The error_code form of remove() does not throw when the file cannot be
    // removed, and the code is ignored.
    std::error_code ignored;
    std::filesystem::remove(deletefile_, ignored);
    // Cancelled and Saved close the composer here. Sent and Failed only show their alert, and
    // alertView() does the closing on "OK" while mailInProgress is set.
    switch (result) {
    case ui::MailComposeResult::Cancelled:
        alertWithTitle(QString(), QStringLiteral("Mail Send Cancel"));
        dismissModal(true);
        return;
    case ui::MailComposeResult::Saved:
        alertWithTitle(QString(), QStringLiteral("Mail saved successfully"));
        dismissModal(true);
        return;
    case ui::MailComposeResult::Sent:
        alertWithTitle(QString(), QStringLiteral("Mail sent successfully"));
        return;
    case ui::MailComposeResult::Failed:
        Log::line("report: the mail failed: " + error);
        alertWithTitle(QString(), QStringLiteral("Failed to send mail"));
        return;
    }
}

ReportPdf HistoryViewController::pdfReport() const
{
    return ReportPdf::of(report_);
}

int HistoryViewController::getPDFHeight() const
{
    return pdfReport().getPDFHeight();
}

void HistoryViewController::ExportPDF()
{
    exportFile(ExportFormat::pdf());
}

// "Save the file success" only when the whole file was written; a failure leaves no file under
// the export name.
void HistoryViewController::exportFile(const ExportFormat& format)
{
    // Uses a local path and leaves timeStr_ and deletefile_ alone, so the clean-up after a mail
    // does not pick the file exported here.
    const std::filesystem::path path = format.pathIn(DocumentsFolder::path(), getExportTime());
    std::string error;
    const bool written = format.write(report_, verdicts_, path, &error);
    if (!written)
        Log::line("report: cannot write " + path.string() + ": " + error);
    alertWithTitle(QString(), QString::fromUtf8(written ? kSavedMessage : kNotSavedMessage));
}

TestReport HistoryViewController::testReport() const
{
    return TestReport(report_.record(), report_.measures(), verdicts_, TestReport::paperSetting());
}

void HistoryViewController::ExportTestReport()
{
    exportFile(ExportFormat::testReport());
}

void HistoryViewController::ExportCVS()
{
    const bool written = !getMessages().empty();
    alertWithTitle(QString(), QString::fromUtf8(written ? kSavedMessage : kNotSavedMessage));
}

void HistoryViewController::alertWithTitle(const QString&, const QString& msg)
{
    if (msg.isEmpty())
        return;
    // Passing this screen routes "OK" to alertView(). The alert of LockedRead::sayNotRead() has an
    // empty callback instead and does not reach it.
    ui::Alert::show(QStringLiteral("Tips"), msg, this);
}

// While a mail is under way "OK" closes what the report presents (the composer), or, when it
// presents none, the report itself; otherwise it only closes the alert.
void HistoryViewController::alertView(ui::Alert&, int)
{
    if (mailInProgress)
        dismissModal(true);
}

} // namespace norvalis
