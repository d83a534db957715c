#include "live/MainViewController.h"

#include "link/BluetoothConnect.h"
#include "live/ConnectionIndicator.h"
#include "live/LiveNavigation.h"
#include "live/ReadingPanel.h"
#include "live/ScreenSize.h"
#include "live/SessionTable.h"
#include "live/SideBarDirection.h"
#include "live/model/SessionTableLayout.h"
#include "live/model/StoredVerdict.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/View.h"
#include "storage/ServiceDao.h"

#include "ui_MainViewController.h"

#include <QTimer>

#include <string_view>
#include <utility>

namespace norvalis {

using ui::View;

namespace {

constexpr const char* kClearTableNotification = "NSClearTable";
constexpr const char* kHomeBackNotification = "NSHomeBackBg";
constexpr const char* kRecordDataNotification = "NSRecordData";
// The side bars of the container, by direction.
constexpr int kLeftMenu = 1;
constexpr int kRecordList = 2;

// Elements built in code start below the toolbar.
constexpr double kBelowToolbar = 44;
constexpr double kStripY = 175;
constexpr double kStripHeight = 31;
constexpr double kBottomBarHeight = 56;

struct Frame {
    double x, width;
};
// The function strip, fun1..fun6, and the separators between them.
constexpr Frame kFunctionFrames[6] = {{0, 78}, {80, 30}, {112, 70}, {184, 20}, {206, 72}, {280, 40}};
constexpr double kSeparatorX[5] = {78, 110, 182, 204, 278};
// RCD table columns: multiplier, angle, trip time, unit; rows 15 points from y 70.
constexpr Frame kRcdColumns[4] = {{45, 50}, {95, 50}, {150, 80}, {235, 50}};
constexpr double kRcdFirstRowY = 70;
constexpr double kRcdRowHeight = 15;

} // namespace

const QColor MainViewController::kHighlightColor = ui::Colors::rgb(39, 121, 205);

MainViewController::MainViewController(std::unique_ptr<ServiceDao> dao, std::unique_ptr<BluetoothConnect> link,
                                       QWidget* parent)
    : ui::Screen(parent), dao_(std::move(dao)), blueConnect_(std::move(link)), session_(dao_.get())
{
}

MainViewController::~MainViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    session_.setListener(nullptr);
    session_.model().setObserver(nullptr);
}

void MainViewController::loadView()
{
    ui_ = std::make_unique<Ui::MainViewController>();
    ui_->setupUi(this);
    resize(ui::MainScreen::size().toSize());
}

ui::Button* MainViewController::leftButton() const
{
    return ui_ ? ui_->Leftbtn : nullptr;
}

ui::Button* MainViewController::rightButton() const
{
    return ui_ ? ui_->Rightbtn : nullptr;
}

void MainViewController::viewDidLoad()
{
    const QSizeF screen = ui::MainScreen::size();
    screenHeight = static_cast<float>(screen.height());
    screenWidth = static_cast<float>(screen.width());

    addBackgrounds();
    addConnectionIndicator();
    addReadingLabels();
    addBottomBar();
    addFunctionStrip();
    addSessionHeader();
    // The model starts as the loaded screen: readings and RCD rows hidden, trip times blank.
    bindAll();
    session_.model().setObserver(this);
    initTableView();
    // Readings are judged by the installation's settings, as they stand now and as they change.
    session_.judgeBySettings();
    addVerdictBadge();
    initBluetooth();
    observeNotifications();
}

// Building ------------------------------------------------------------------------------------

void MainViewController::setUILabelView(ui::Label& label, int style, const Text& text)
{
    struct Style {
        QColor background;
        int points;
    };
    static const Style styles[4] = {
        {ui::Colors::clear(), 14}, {ui::Colors::clear(), 12}, {ui::Colors::tableHeader(), 8}, {ui::Colors::clear(), 20}};
    if (style >= 0 && style < 4) {
        View::setBackground(label, styles[style].background);
        label.setFont(ui::Fonts::named(QStringLiteral("Arial"), styles[style].points));
    }
    label.setOptionalText(text ? std::optional<std::string>(text.str()) : std::nullopt);
    label.setAlignment(Qt::AlignCenter);
    label.setTextColor(Qt::white);
    // Display only: a tap goes through to what lies below (the reading labels cover "Help").
    View::setUserInteractionEnabled(label, false);
    View::addSubview(*this, label);
}

ui::Label* MainViewController::addLabel(const QRectF& frame, int style, const Text& text)
{
    auto* label = new ui::Label(this);
    View::setFrame(*label, frame);
    setUILabelView(*label, style, text);
    return label;
}

ui::ImageView* MainViewController::addImage(const QRectF& frame, const QString& imageName)
{
    auto* image = new ui::ImageView(imageName, this);
    View::setFrame(*image, frame);
    View::setUserInteractionEnabled(*image, false);
    View::addSubview(*this, *image);
    return image;
}

void MainViewController::addBackgrounds()
{
    const double width = screenWidth;
    ui_->toolBar->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(kBelowToolbar));
    ui_->toolBar->setImage(QStringLiteral("izan_contrast_tab.png"));
    ui_->Rightbtn->move(static_cast<int>(width) - 50, 0);
    setBarButtonImage(*ui_->Leftbtn, "izan_home_button_information.png");
    setBarButtonImage(*ui_->Rightbtn, "izan_home_button_history.png");
    ui_->Leftbtn->onTouchUpInside([this] { showLeftSideBar(); });
    ui_->Rightbtn->onTouchUpInside([this] { showRightSideBar(); });

    artwork_.push_back(addImage(QRectF(0, kBelowToolbar, width, 530), QStringLiteral("izan_home_bg.png")));
    const QString panel = QStringLiteral("izan_home_blue_bg.9.png");
    QSizeF panelSize = ui::Images::naturalSize(panel);
    if (this->width() < panelSize.width())
        panelSize = QSizeF(panelSize.width() * 0.7, panelSize.height() * 0.505);
    artwork_.push_back(addImage(QRectF(QPointF(10, 45), panelSize), panel));
    addImage(QRectF(0, kBelowToolbar, width, 2), QStringLiteral("izan_all_line.png"));
    // An opaque base under the artwork: where an image's edge falls inside a pixel (some
    // scales, tall screens) it blends with this navy, not with whatever lies behind the
    // screen, which the content area does not paint (it is opaque over the side bars).
    View::setBackground(*this, ui::Colors::rgb(12, 38, 81));
}

void MainViewController::addConnectionIndicator()
{
    connection_ = std::make_unique<ConnectionIndicator>(*this, [this] { pressBCH(); });
    // The alarm flash lies between the connection message and the left lightning.
    blueImage_ = addImage(QRectF(32, 66, 25, 25), QStringLiteral("flash.png"));
    blueImage_->hide();
    connection_->initAnimation();
}

void MainViewController::addReadingLabels()
{
    constexpr double valueX = 50, valueWidth = 180, unitX = 240, unitWidth = 50, height = 25;
    const std::pair<DisplayLabel, QRectF> readings[] = {
        {DisplayLabel::D1Value, {valueX, 85, valueWidth, height}},
        {DisplayLabel::D1Unit, {unitX, 85, unitWidth, height}},
        {DisplayLabel::D2Value, {valueX, 130, valueWidth, height}},
        {DisplayLabel::D2Unit, {unitX, 130, unitWidth, height}},
    };
    for (const auto& [which, frame] : readings)
        labels_[static_cast<int>(which)] = addLabel(frame, 3, model().label(which).text);
    for (int row = 1; row <= kRcdRowCount; ++row) {
        const double y = kRcdFirstRowY + (row - 1) * kRcdRowHeight;
        const DisplayLabel columns[4] = {rcdRowLabel(row), rcdAngleLabel(row), rcdValueLabel(row), rcdUnitLabel(row)};
        for (int column = 0; column < 4; ++column) {
            // Trip times are written by readings only.
            const Text text = column == 2 ? Text() : Text(model().label(columns[column]).text);
            labels_[static_cast<int>(columns[column])] =
                addLabel(QRectF(kRcdColumns[column].x, y, kRcdColumns[column].width, kRcdRowHeight), 0, text);
        }
    }
    // One view draws them all, where they lay (above the artwork and the lightning).
    QRect area;
    for (const ui::Label* label : labels_)
        area |= label->geometry();
    readingPanel_ = new ReadingPanel(*this, area);
    for (ui::Label* label : labels_) {
        // Tester values, never markup.
        label->setTextFormat(Qt::PlainText);
        readingPanel_->hold(*label);
    }
    readingPanel_->setBackdrop(artwork_);
}

void MainViewController::addBottomBar()
{
    const double height = screenHeight;
    addImage(QRectF(0, height - kBottomBarHeight, screenWidth, 60), QStringLiteral("izan_home_tab_down_bg.9.png"));
    btnRecord_ = new ui::Button(this);
    View::setFrame(*btnRecord_, 108, height - kBottomBarHeight, 102, kBottomBarHeight);
    btnRecord_->setBackgroundImage(QStringLiteral("izan_home_button_record.png"));
    btnRecord_->setAccessibleName(QStringLiteral("Record"));
    btnRecord_->onTouchUpInside([this] { pressRecord(); });
    View::addSubview(*this, *btnRecord_);
}

void MainViewController::addFunctionStrip()
{
    addImage(QRectF(0, kStripY, screenWidth, screenHeight - 231), QStringLiteral("background.png"));
    for (int i = 0; i < 6; ++i) {
        fun_[i] = addLabel(QRectF(kFunctionFrames[i].x, kStripY, kFunctionFrames[i].width, kStripHeight), 1,
                           DisplayModel::functionTitle(i + 1));
        fun_[i]->setObjectName(QStringLiteral("fun%1").arg(i + 1));
    }
    for (double x : kSeparatorX)
        View::filled(*this, QRectF(x, kStripY, 2, kStripHeight), ui::Colors::tableRule());
}

void MainViewController::addSessionHeader()
{
    constexpr double y = SessionTableLayout::kHeaderY, height = SessionTableLayout::kHeaderHeight;
    for (const auto& column : SessionTableLayout::kColumns)
        addLabel(QRectF(column.x, y, column.width, height), 2, column.header);
    for (int x : SessionTableLayout::kRuleX)
        View::filled(*this, QRectF(x, y, 1, height), ui::Colors::tableRule());
}

// Binding -------------------------------------------------------------------------------------

void MainViewController::bindAll()
{
    for (int i = 0; i < kDisplayLabelCount; ++i)
        labelChanged(DisplayLabel(i));
    highlightChanged(model().highlight());
    alarmChanged(model().alarmShown());
}

void MainViewController::labelChanged(DisplayLabel which)
{
    const DisplayModel::Label& state = session_.model().label(which);
    ui::Label* target = labels_[static_cast<int>(which)];
    target->setText(QString::fromStdString(state.text));
    target->setHidden(state.hidden || readingsHidden_);
    readingPanel_->refresh(*target);
}

void MainViewController::highlightChanged(int functionLabel)
{
    for (int i = 1; i <= 6; ++i)
        View::setBackground(*fun_[i - 1], i == functionLabel ? kHighlightColor : ui::Colors::clear());
}

void MainViewController::alarmChanged(bool shown)
{
    blueImage_->setHidden(!shown);
}

void MainViewController::didReceive7310Data(ReadingRecord record, bool success)
{
    session_.didReceive7310Data(std::move(record), success);
    if (std::exchange(readingsHidden_, false))
        bindAll();
    showVerdict();
}

// Link state ----------------------------------------------------------------------------------

void MainViewController::initBluetooth()
{
    // The pause after a disconnect leaves the event loop running: a quit never waits for it.
    blueConnect_->setDeferral([this](std::chrono::milliseconds pause, std::function<void()> then) {
        QTimer::singleShot(pause, this, std::move(then));
    });
    session_.initBlue(*blueConnect_, this);
    session_.setListener(this);
    // The start-up search announced its state before this observer existed: read it back.
    session_.observeLinkState();
    viewStatus(static_cast<int>(UserDefaults::standardUserDefaults().integerForKey(kBlueStateKey)));
}

void MainViewController::getblueView(const Notification& notification)
{
    session_.getblueView(notification);
}

void MainViewController::linkStateChanged(int state)
{
    viewStatus(state);
}

void MainViewController::viewStatus(int state)
{
    connection_->viewStatus(state);
    if (state != 0)
        return;
    // A reading left beside "Not Connected" would pass for a live one: the labels keep their
    // texts (and the captures theirs) but show nothing until the next reading.
    readingsHidden_ = true;
    bindAll();
    session_.viewStatus(state);
    showVerdict();
}

// Capture -------------------------------------------------------------------------------------

void MainViewController::initTableView()
{
    const QRectF frame(0, SessionTableLayout::kTableY, screenWidth, screenHeight - SessionTableLayout::kTableHeightReserve);
    sessionTable_ = std::make_unique<SessionTable>(*this, frame, *session_.capture(), [this] {
        setBarButtonImage(*ui_->Rightbtn, "izan_home_button_save.png");
    });
}

void MainViewController::pressRecord()
{
    if (!model().strfunction())
        return;
    // The last reading of a tester that went away is stale: it must not be stored under a new time.
    if (connection_->shownState() == 0) {
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kNotConnectedMessage), ui::Alert::Callback());
        return;
    }
    // The verdict of the reading as it is judged now goes with it, never to be judged again.
    sessionTable_->record(model(), StoredVerdict::of(session_.verdict()));
}

void MainViewController::pressClearTable()
{
    sessionTable_->clear();
}

// Navigation ----------------------------------------------------------------------------------

void MainViewController::observeNotifications()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kClearTableNotification, [this](const Notification&) { pressClearTable(); });
    center.addObserver(this, kHomeBackNotification, [this](const Notification&) { setHomeBackbg(); });
}

void MainViewController::showLeftSideBar()
{
    if (LiveNavigation* navigation = LiveNavigation::installed())
        navigation->showSideBarControllerWithDirection(kLeftMenu);
}

void MainViewController::showRightSideBar()
{
    // Captured rows go to the save form first; only an empty session opens the record list.
    if (!array().empty()) {
        pressSaveData();
        return;
    }
    LiveNavigation* navigation = LiveNavigation::installed();
    if (navigation && navigation->showSideBarControllerWithDirection(kRecordList))
        NotificationCenter::defaultCenter().postNotificationName(kRecordDataNotification);
}

void MainViewController::pressSaveData()
{
    if (LiveNavigation* navigation = LiveNavigation::installed())
        navigation->presentSaveForm(*this);
    else
        Log::line("save form: not available in this build");
}

void MainViewController::pressBCH()
{
    if (LiveNavigation* navigation = LiveNavigation::installed())
        navigation->presentConnectionHelp(*this);
    else
        Log::line("Bluetooth connection help: not available in this build");
}

namespace {
// What each bar button image shows, for screen readers, automation and tooltips.
struct BarButtonImage {
    const char* image;
    const char* name;
    const char* tip;
};
constexpr BarButtonImage kBarButtonImages[] = {
    {"izan_home_button_information.png", "Information", "Open the Informations menu"},
    {"izan_home_left_back.png", "Back", "Close the menu"},
    {"izan_home_button_history.png", "History", "Show the saved records"},
    {"izan_home_button_save.png", "Save", "Save the captured readings"},
    {"izan_home_button_back.png", "Back", "Close the record list"},
};
} // namespace

void MainViewController::setBarButtonImage(ui::Button& button, const char* image)
{
    button.setImage(QString::fromLatin1(image));
    for (const BarButtonImage& known : kBarButtonImages) {
        if (std::string_view(known.image) == image) {
            button.setAccessibleName(QString::fromLatin1(known.name));
            button.setToolTip(QString::fromLatin1(known.tip));
        }
    }
}

void MainViewController::setHomeBackbg()
{
    if (sideBarDirection == 0) {
        setBarButtonImage(*ui_->Leftbtn, "izan_home_button_information.png");
        setBarButtonImage(*ui_->Rightbtn, "izan_home_button_history.png");
    } else if (sideBarDirection == 1) {
        setBarButtonImage(*ui_->Leftbtn, "izan_home_left_back.png");
    } else if (sideBarDirection == 2) {
        setBarButtonImage(*ui_->Rightbtn, "izan_home_button_back.png");
    }
}

} // namespace norvalis
