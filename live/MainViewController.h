#pragma once

#include "link/BusinessCommunicationDelegate.h"
#include "live/model/DisplayObserver.h"
#include "live/model/LiveSession.h"
#include "live/model/LiveSessionListener.h"
#include "platform/ui/Screen.h"

#include <QColor>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class MainViewController;
}

namespace norvalis {

class BluetoothConnect;
class ConnectionIndicator;
class ReadingPanel;
class ServiceDao;
class SessionTable;
class VerdictBadge;
struct Notification;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The live measurement screen: the tester's reading at the top with the connection indicator,
// the function strip, the session table of captured readings and the record button. It is the
// link handler's delegate and hands each reading to its LiveSession (readings, link state,
// capture), whose display model this screen binds to its labels.
class MainViewController : public ui::Screen,
                           public BusinessCommunicationDelegate,
                           public LiveSessionListener,
                           public DisplayObserver {
    Q_OBJECT
public:
    // Highlight of the active function label.
    static const QColor kHighlightColor;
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
    void initBluetooth();
    void getblueView(const Notification& notification);
    void viewStatus(int state);
    void showLeftSideBar();
    void showRightSideBar();
    void setHomeBackbg();
    void pressBCH();
    void pressSaveData();

    // Captures the reading shown into the session table, when a tester is connected.
    void pressRecord();
    void pressClearTable();

    // What the screen holds, for the application and its tests.
    const DisplayModel& model() const { return session_.model(); }
    const std::vector<CaptureRow>& array() const { return session_.capture()->rows(); }
    int bluestate() const { return session_.bluestate(); }
    // Whether the panel's reading labels are hidden for want of a tester.
    bool readingsHidden() const { return readingsHidden_; }
    BluetoothConnect* blueConnect() const { return blueConnect_.get(); }
    // The screen's parts, made when it loads.
    ConnectionIndicator* connectionIndicator() const { return connection_.get(); }
    SessionTable* sessionTable() const { return sessionTable_.get(); }
    // Draws the texts of the reading labels (values, units, RCD table), which hold them.
    ReadingPanel* readingPanel() const { return readingPanel_; }
    ui::Label* label(DisplayLabel which) const { return labels_[static_cast<int>(which)]; }
    // fun1..fun6 by number (1..6).
    ui::Label* functionLabel(int number) const { return fun_[number - 1]; }
    ui::ImageView* blueImage() const { return blueImage_; }
    ui::Button* btnRecord() const { return btnRecord_; }
    VerdictBadge* verdictBadge() const { return verdictBadge_; }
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
    void bindAll();
    void observeNotifications();
    void addVerdictBadge();
    void showVerdict();

    std::unique_ptr<Ui::MainViewController> ui_;
    std::unique_ptr<ServiceDao> dao_;
    std::unique_ptr<BluetoothConnect> blueConnect_;
    LiveSession session_; // after dao_ and blueConnect_: it goes first
    std::unique_ptr<ConnectionIndicator> connection_;
    std::unique_ptr<SessionTable> sessionTable_; // after session_: it goes first

    std::array<ui::Label*, kDisplayLabelCount> labels_{};
    std::array<ui::Label*, 6> fun_{};
    ui::ImageView* blueImage_ = nullptr;
    ui::Button* btnRecord_ = nullptr;
    VerdictBadge* verdictBadge_ = nullptr;
    ReadingPanel* readingPanel_ = nullptr;
    // The still artwork below the reading panel.
    std::vector<QWidget*> artwork_;
    // The verdict on show: a reading judged as the last one changes nothing on the screen.
    std::optional<Verdict> shownVerdict_;
    // No tester: the panel's reading labels are hidden (keeping their texts) until a reading.
    bool readingsHidden_ = false;
};

} // namespace norvalis
