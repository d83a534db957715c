#pragma once

#include "history/model/RecordReport.h"
#include "history/model/ReportTableLayout.h"
#include "platform/ui/AlertDelegate.h"
#include "platform/ui/ButtonMenuDelegate.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "storage/CaptureVerdict.h"
#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class HistoryViewController;
}

namespace norvalis {

class LockedRead;
class ServiceDao;

class ReportPdf;
struct ExportFormat;
class TestReport;

namespace ui {
class Button;
class ButtonMenu;
class Label;
class Table;
class TableRow;
} // namespace ui

// The report of the record chosen in the record list (selectedRecordId): its measurements in a
// six-column table, and the report text that the CSV export writes. A tap on a row opens the
// measurement's detail; the share button opens the export menu: mail, CSV or PDF.
class HistoryViewController : public ui::Screen,
                              public ui::TableDataSource,
                              public ui::TableDelegate,
                              public ui::AlertDelegate,
                              public ui::ButtonMenuDelegate,
                              public ui::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kSavedMessage = "Save the file success";
    static constexpr const char* kNotSavedMessage = "The file could not be saved.";
    static constexpr const char* kNoNetworkMessage = "Failed to send mail, connect to the network！";
    // "Email" without a mail account; %1 is the CSV's path.
    static constexpr const char* kNoAccountMessage =
        "No mail account is set (the mailServer setting), so nothing was sent. The CSV was saved as %1";
    // The export menu's buttons; the last is the cancel button.
    enum MenuIndex { kEmail = 0, kExportCsv = 1, kExportPdf = 2, kExportReport = 3, kCancel = 4 };

    explicit HistoryViewController(QWidget* parent = nullptr);
    ~HistoryViewController() override;

    void initTableView();
    // Reads the record's report (LockedRead: never waiting for another program's lock) and shows it.
    void getMeasureData();
    float getCellHeight(const std::string& parameters, const std::string& result);
    void pressHistoryBack();
    // Escape: the back button.
    bool escape() override;
    void pressShare();
    // Writes the CSV file and tells the user whether it was written.
    void ExportCVS();
    // Writes the CSV file (documents folder, export time, ".csv") and returns its path; empty
    // when the file could not be written (nothing is then left under that name).
    std::string getMessages();
    static std::string getExportTime();
    // A "Tips" alert with the message and "OK"; nothing when the message is empty. The title
    // argument is not used.
    void alertWithTitle(const QString& title, const QString& msg);
    void alertView(ui::Alert& alert, int buttonIndex) override;

    // The export menu, made on first use and shown over the report.
    void showMenu();
    void clickedButtonAtIndex(ui::ButtonMenu& menu, int buttonIndex) override;
    ui::ButtonMenu* exportMenu() const { return menu_; }
    // Whether the internet can be reached without first setting up a connection.
    static bool connectedToNetwork();
    // Writes the mail's copy of the CSV (a private temporary folder) and presents the composer
    // with it attached. Without a mail account the CSV is written into the documents folder
    // under its export name, as an export is, and a "Tips" names the file and the setting.
    void SendMail();
    // The mail's copy of the CSV: like getMessages(), in the private folder; empty on failure.
    std::string getMailMessages();
    void mailComposeController(ui::MailComposeViewController& composer, ui::MailComposeResult result,
                               const std::string& error) override;
    // Writes the PDF report (documents folder, export time, ".pdf") and tells the user whether
    // it was written.
    void ExportPDF();
    int getPDFHeight() const;
    // Writes the test report (documents folder, export time, ".pdf", on the paper of the setting)
    // and tells the user whether it was written.
    void ExportTestReport();
    // The record as the test report draws it, with the verdicts stored with its captures.
    TestReport testReport() const;
    // The report as the PDF draws it.
    ReportPdf pdfReport() const;

    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;

    // What the report holds, for the exports and the tests: the record, its measurements (a
    // row each) and the report text, as last read.
    const RecordReport& report() const { return report_; }
    const std::vector<MeasureData>& arrays() const { return report_.measures(); }
    // The verdicts stored with the record's captures, by dataId.
    const std::map<std::int64_t, CaptureVerdict>& verdicts() const { return verdicts_; }
    const std::string& export_str() const { return report_.text(); }
    const std::string& RecordTitle() const { return report_.RecordTitle(); }
    const std::string& RecordContent() const { return report_.RecordContent(); }
    const std::string& MeasureTitle() const { return report_.MeasureTitle(); }
    // The record's project name; empty when the record does not exist.
    std::string mailTitle() const;
    // The record name its measurements carry; empty without measurements.
    std::string recordNames() const;
    const std::string& timeStr() const { return timeStr_; }
    const std::string& deletefile() const { return deletefile_; }
    ui::Label* historyTitle() const;
    ui::Button* shareButton() const;
    ui::Button* backButton() const;
    ui::Table* tableView() const { return tableView_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void showReport(const RecordReport& report);
    void addColumnHeader();
    // Writes the CSV into `folder` under the export time; sets timeStr and deletefile.
    std::string writeCsvInto(const std::filesystem::path& folder);
    void keepCsvWithoutAccount();
    // Writes the file of `format` into the documents folder under the export time, and tells
    // the user whether it was written.
    void exportFile(const ExportFormat& format);

    std::unique_ptr<Ui::HistoryViewController> ui_;
    std::unique_ptr<ServiceDao> dao_;
    std::unique_ptr<LockedRead> reportRead_;
    RecordReport report_{std::nullopt, {}};
    std::map<std::int64_t, CaptureVerdict> verdicts_;
    std::string timeStr_;
    std::string deletefile_;
    ui::Table* tableView_ = nullptr;
    ReportTableLayout layout_;
    ui::ButtonMenu* menu_ = nullptr;
    // Mode 0700; removed, with any file left in it, when the screen goes.
    std::unique_ptr<QTemporaryDir> mailFolder_;
};

} // namespace norvalis
