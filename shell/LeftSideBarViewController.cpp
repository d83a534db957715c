/*
 * Shows the side menu and, when it loads, hands the live screen to its delegate. loadView()
 * creates the table and makes this object its data source and delegate; viewDidLoad() then fills
 * dataList_, from which the rows are drawn. A tapped row opens nothing itself: it posts a
 * notification by name, and whoever observes that name acts on it. The delegate has to be set
 * before the screen loads, or no live screen is installed.
 */
#include "shell/LeftSideBarViewController.h"

#include "link/BluetoothConnect.h"
#include "live/MainViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"
#include "shell/SideBarSelectDelegate.h"
#include "storage/ServiceDao.h"
#include "ui_LeftSideBarViewController.h"

namespace norvalis {

namespace {
// Marks the title label within a row, so that rowAt() finds it again in a reused one.
constexpr int kTitleTag = 1;
constexpr float kRowHeight = 44;
const QString kCellIdentifier = QStringLiteral("cell");
const QString kSettings = QStringLiteral("Settings");
} // namespace

LeftSideBarViewController::LeftSideBarViewController(QWidget* parent) : ui::Screen(parent) {}
// Defaulted here and not in the header because unique_ptr needs the complete Ui type to delete it,
// and the header only declares that type.
LeftSideBarViewController::~LeftSideBarViewController() = default;

ui::Table* LeftSideBarViewController::mainTableView() const
{
    // Null until loadView() has run.
    return ui_ ? ui_->mainTableView : nullptr;
}

void LeftSideBarViewController::loadView()
{
    ui_ = std::make_unique<Ui::LeftSideBarViewController>();
    ui_->setupUi(this);
    // Starts below the title bar: 44 points of header and 2 of divider.
    ui_->mainTableView->setGeometry(0, 46, width(), height() - 46);
    ui_->mainTableView->setDataSource(this);
    ui_->mainTableView->setDelegate(this);
}

void LeftSideBarViewController::viewDidLoad()
{
    addTitleBar();
    const QBrush pattern = ui::Colors::pattern(QStringLiteral("izan_all_bg.png"));
    ui::View::setBackground(*this, pattern);
    auto* background = new QWidget;
    ui::View::setBackground(*background, pattern);
    ui_->mainTableView->setBackgroundView(background);
    // Filled before reloadData(), since numberOfRows() and rowAt() read it. The order matters to
    // didSelectRow(), which finds Help and About by their place.
    dataList_ = {QStringLiteral("Help"), QStringLiteral("About"), kSettings};
    ui_->mainTableView->reloadData();
    // Runs once per load and not per selection, so choosing a row never replaces the live screen
    // here.
    if (delegate_) {
        delegate_->leftSideBarSelectWithController(subConWithIndex(0));
        selectIdnex_ = 0;
    }
}

void LeftSideBarViewController::addTitleBar()
{
    auto* header = new ui::ImageView(QStringLiteral("izan_contrast_tab.png"), this);
    ui::View::setFrame(*header, 0, 0, 320, 44);
    auto* title = new ui::Label(QStringLiteral("Informations"), this);
    ui::View::setFrame(*title, 80, 0, 120, 44);
    title->setFont(ui::Fonts::named(QStringLiteral("Arial"), 20));
    title->setTextColor(Qt::white);
    auto* divider = new ui::ImageView(QStringLiteral("izan_all_line.png"), this);
    ui::View::setFrame(*divider, 0, 44, ui::MainScreen::size().width(), 2);
}

int LeftSideBarViewController::numberOfRows(ui::Table&)
{
    return static_cast<int>(dataList_.size());
}

ui::TableRow* LeftSideBarViewController::rowAt(ui::Table& table, int row)
{
    // A row that scrolled out of view comes back with its subviews in place, so they are built
    // only for a new one. Building them again would stack labels.
    ui::TableRow* cell = table.dequeueReusableRow(kCellIdentifier);
    if (!cell) {
        cell = new ui::TableRow(kCellIdentifier);
        cell->setSelectionStyle(ui::TableRow::SelectionStyle::Gray);
        auto* label = new ui::Label(cell);
        ui::View::setTag(*label, kTitleTag);
        ui::View::setFrame(*label, 20, 0, 200, 40);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextColor(Qt::white);
        label->setFont(ui::Fonts::named(QStringLiteral("Arial"), 16));
        label->setWordWrap(true);
        auto* arrow = new ui::ImageView(QStringLiteral("izan_cell_jian.png"), cell);
        ui::View::setFrame(*arrow, 240, 10, 20, 25);
        // A hairline on the row's last point: 43 of kRowHeight's 44.
        ui::View::filled(*cell, QRectF(0, 43, 320, 1), ui::Colors::white(0.5));
    }
    ui::View::setBackground(*cell, ui::Colors::clear());
    const QString& title = dataList_[row];
    // Set on each call, as a reused row still carries its former title. The cast relies on
    // kTitleTag being given to a Label only.
    static_cast<ui::Label*>(cell->viewWithTag(kTitleTag))->setText(title);
    cell->setAccessibleName(title);
    return cell;
}

float LeftSideBarViewController::heightForRow(ui::Table&, int)
{
    return kRowHeight;
}

void LeftSideBarViewController::didSelectRow(ui::Table& table, int row)
{
    // Clears the highlight at once, so the menu shows no lasting selection.
    table.deselectRow(row, true);
    // Settings follows the menu's own rows, so it goes by its title rather than its place.
    if (row >= 0 && row < dataList_.size() && dataList_[row] == kSettings) {
        pressSettings();
        return;
    }
    switch (row) {
    case 0:
        pressHelp();
        break;
    case 1:
        pressAbout();
        break;
    case 2:
        pressMA();
        break;
    // A row outside the list does nothing.
    default:
        break;
    }
}

ui::NavigationController* LeftSideBarViewController::subConWithIndex(int)
{
    // The live screen keeps its own database connection and link handler.
    auto* live = new MainViewController(std::make_unique<ServiceDao>(), std::make_unique<BluetoothConnect>());
    auto* navigation = new ui::NavigationController(live);
    navigation->setNavigationBarHidden(true);
    return navigation;
}

void LeftSideBarViewController::pressHelp()
{
    // The observer must register under exactly this string. A mismatch compiles and leaves the row
    // without effect. The same goes for the three below.
    NotificationCenter::defaultCenter().postNotificationName("NSHelp");
}

void LeftSideBarViewController::pressAbout()
{
    NotificationCenter::defaultCenter().postNotificationName("NSAbout");
}

void LeftSideBarViewController::pressSettings()
{
    NotificationCenter::defaultCenter().postNotificationName("NSSettings");
}

void LeftSideBarViewController::pressMA()
{
    NotificationCenter::defaultCenter().postNotificationName("NSMoreApp");
}

} // namespace norvalis
