#pragma once

#include "link/BusinessCommunicationDelegate.h"
#include "live/model/DisplayObserver.h"
#include "live/model/LiveSession.h"
#include "live/model/LiveSessionListener.h"
#include "live/model/SessionRowHeights.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"

#include <QColor>

#include <array>
#include <memory>

namespace Ui {
class MainViewController;
}

namespace norvalis {

class BluetoothConnect;
class ServiceDao;
class VerdictBadge;
struct Notification;

namespace ui {
class Button;
class CellEditor;
class ImageView;
class Label;
class Table;
class TableRow;
} // namespace ui

// The live measurement screen: the tester's reading at the top, the function strip, the
// session table of captured readings and the record button. It is the link handler's delegate
// and hands each reading to its LiveSession (readings, link state, capture), whose display
// model this screen binds to its labels.
class MainViewController : public ui::Screen,
                           public BusinessCommunicationDelegate,
                           public LiveSessionListener,
                           public DisplayObserver,
                           public ui::TableDataSource,
                           public ui::TableDelegate {
    Q_OBJECT
public:
    // Highlight of the active function label.
    static const QColor kHighlightColor;
    // Shown when a capture could not be stored.
    static constexpr const char* kNotSavedMessage = "The reading could not be saved.";
    // Shown when the record button is tapped while no tester is connected.
    static constexpr const char* kNotConnectedMessage = "No tester is connected: nothing was recorded.";

    // The screen keeps its data-access object and its link handler for its life; the link
    // handler is started when the screen loads (initBluetooth).
    MainViewController(std::unique_ptr<ServiceDao> dao, std::unique_ptr<BluetoothConnect> link,
                       QWidget* parent = nullptr);
    ~MainViewController() override;

    // BusinessCommunicationDelegate: presents one reading.
    void didReceive7310Data(ReadingRecord record, bool success) override;

    // Styles a label (0 RCD table, 1 function strip, 2 table header, 3 readings), gives it its
    // text (absent: blank), centres it in white and adds it to the screen.
    void setUILabelView(ui::Label& label, int style, const Text& text);
    void initAnimation();
    void initBluetooth();
    void getblueView(const Notification& notification);
    void viewStatus(int state);
    void showLeftSideBar();
    void showRightSideBar();
    void setHomeBackbg();
    void pressBCH();
    void pressSaveData();

    // Capture and the session table.
    void pressRecord();
    void pressClearTable();
    float getCellHeight(const std::string& parameters, const std::string& result) const;
    void setTableCell(ui::Label& label, ui::TableRow& row, int tag);
    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;

    // What the screen holds, for the application and its tests.
    const DisplayModel& model() const { return session_.model(); }
    const std::vector<CaptureRow>& array() const { return session_.capture()->rows(); }
    int bluestate() const { return session_.bluestate(); }
    // The link state the indicator shows (the last one given to viewStatus).
    int shownState() const { return shownState_; }
    // Whether the panel's reading labels are hidden for want of a tester.
    bool readingsHidden() const { return readingsHidden_; }
    // The session's capture: the screen is always made with a data-access object.
    MeasurementCapture& capture() const { return *session_.capture(); }
    BluetoothConnect* blueConnect() const { return blueConnect_.get(); }
    ui::Label* label(DisplayLabel which) const { return labels_[static_cast<int>(which)]; }
    // fun1..fun6 by number (1..6).
    ui::Label* functionLabel(int number) const { return fun_[number - 1]; }
    ui::ImageView* blueImage() const { return blueImage_; }
    ui::Label* lblNoCon() const { return lblNoCon_; }
    ui::Button* btnHelp() const { return btnHelp_; }
    ui::Button* btnRecord() const { return btnRecord_; }
    ui::ImageView* leftAnimaImg() const { return leftAnimaImg_; }
    ui::ImageView* rightAnimaImg() const { return rightAnimaImg_; }
    ui::Table* tableView() const { return tableView_; }
    VerdictBadge* verdictBadge() const { return verdictBadge_; }
    // The session table's comment editor (double-click or Enter on a row's Comments cell).
    ui::CellEditor* commentEditor() const { return commentEditor_; }
    ui::Button* leftButton() const;
    ui::Button* rightButton() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // LiveSessionListener: the link announced a state.
    void linkStateChanged(int state) override;
    // DisplayObserver: the model changed something on show.
    void labelChanged(DisplayLabel which) override;
    void highlightChanged(int functionLabel) override;
    void alarmChanged(bool shown) override;

    ui::Label* addLabel(const QRectF& frame, int style, const Text& text);
    // A bar button's image with the accessible name and tooltip of what it shows.
    static void setBarButtonImage(ui::Button& button, const char* image);
    ui::ImageView* addImage(const QRectF& frame, const QString& imageName);
    void addBackgrounds();
    void addConnectionIndicator();
    void addReadingLabels();
    void addBottomBar();
    void addFunctionStrip();
    void addSessionHeader();
    void initTableView();
    void captureEnded(MeasurementCapture::Outcome outcome);
    void retryWaitingCaptures();
    void keepComment(int row, const QString& text);
    void bindAll();
    void observeNotifications();
    void addVerdictBadge();
    void showVerdict();

    std::unique_ptr<Ui::MainViewController> ui_;
    std::unique_ptr<ServiceDao> dao_;
    std::unique_ptr<BluetoothConnect> blueConnect_;
    LiveSession session_; // after dao_ and blueConnect_: it goes first

    std::array<ui::Label*, kDisplayLabelCount> labels_{};
    std::array<ui::Label*, 6> fun_{};
    ui::ImageView* blueImage_ = nullptr;
    ui::Label* lblNoCon_ = nullptr;
    ui::Button* btnHelp_ = nullptr;
    ui::Button* btnRecord_ = nullptr;
    ui::ImageView* leftAnimaImg_ = nullptr;
    ui::ImageView* rightAnimaImg_ = nullptr;
    ui::Table* tableView_ = nullptr;
    VerdictBadge* verdictBadge_ = nullptr;
    ui::CellEditor* commentEditor_ = nullptr;
    SessionRowHeights rowHeights_;
    int shownState_ = 0;
    // No tester: the panel's reading labels are hidden (keeping their texts) until a reading.
    bool readingsHidden_ = false;
};

} // namespace norvalis
