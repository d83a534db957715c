/*
 * Lists the stored records with a PASS / FAIL mark, opens the report of the one tapped and deletes
 * records. The list is filled when an "NSRecordData" notification arrives: AddDataToTable() hands
 * readRecords() to LockedRead, which may repeat it while the database is locked. The table
 * callbacks take a row number as an index into array_, so array_ and the table have to change
 * together. Opening a report passes the record's id through the shared selectedRecordId.
 */
#include "history/RightSideBarViewController.h"

#include "history/HistorySelection.h"
#include "history/HistoryViewController.h"
#include "history/LockedRead.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/View.h"
#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"

#include <map>

namespace norvalis {

using ui::View;

namespace {

constexpr const char* kRecordDataNotification = "NSRecordData";
constexpr const char* kCellIdentifier = "Cell";
// The table starts where the container uncovers the right side bar.
constexpr double kTableX = 50;
constexpr double kBarHeight = 44;

struct CellLabel {
    int tag;
    QRectF frame;
    bool large;
};
// Two columns of 130, each with a small upper line and a large lower one. The tag finds the label
// in a reused row and also picks the text in RecordListRow::byTag(), so tags must be distinct and
// must not use 5, which is kMarkTag.
constexpr CellLabel kCellLabels[] = {
    {1, {0, 0, 130, 22}, false},
    {2, {130, 0, 130, 22}, false},
    {3, {0, 20, 130, 28}, true},
    {4, {130, 20, 130, 28}, true},
};
// The record's PASS / FAIL mark, right of the sample count (clear of its text) and above the
// arrow.
constexpr int kMarkTag = 5;
constexpr QRectF kMarkFrame{236, 4, 30, 14};

} // namespace

RightSideBarViewController::RightSideBarViewController(QWidget* parent) : ui::Screen(parent) {}

RightSideBarViewController::~RightSideBarViewController()
{
    // The registered callback holds a pointer to this screen, so it must be gone before the screen
    // is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void RightSideBarViewController::viewDidLoad()
{
    dao_ = LockedRead::database();
    recordsRead_ = std::make_unique<LockedRead>(*dao_);
    const QSizeF screen = ui::MainScreen::size();
    screen_with_ = static_cast<float>(screen.width());
    screen_height_ = static_cast<float>(screen.height());

    auto* header = new ui::ImageView(QStringLiteral("izan_contrast_tab.png"), this);
    View::setFrame(*header, 0, 0, 320, kBarHeight);
    View::addSubview(*this, *header);
    title_ = new ui::Label(QStringLiteral("History"), this);
    View::setFrame(*title_, 163, 0, screen_with_, kBarHeight);
    title_->setFont(ui::Fonts::named(QStringLiteral("Arial"), 18));
    title_->setTextColor(Qt::white);
    View::addSubview(*this, *title_);

    initTableView();
    auto* divider = new ui::ImageView(QStringLiteral("izan_all_line.png"), this);
    View::setFrame(*divider, 0, kBarHeight, screen_with_, 2);
    View::addSubview(*this, *divider);

    // Registered last, because the callback needs recordsRead_ and tableView_, which are set up
    // above.
    NotificationCenter::defaultCenter().addObserver(this, kRecordDataNotification,
                                                    [this](const Notification&) { AddDataToTable(); });
}

void RightSideBarViewController::initTableView()
{
    array_.clear();
    tableView_ = new ui::Table(this);
    View::setFrame(*tableView_, kTableX, kBarHeight, screen_with_ - kTableX, screen_height_ - kBarHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setAccessibleName(QStringLiteral("Records"));
    tableView_->setBackgroundView(new ui::ImageView(QStringLiteral("izan_all_bg.png")));
    View::addSubview(*this, *tableView_);
}

// Each notification starts a new run, which replaces one still waiting for the lock; the old rows
// stay visible until a read succeeds.
void RightSideBarViewController::AddDataToTable()
{
    recordsRead_->run([this] { return readRecords(); }, [this] { recordsRead_->sayNotRead("record list"); });
}

bool RightSideBarViewController::readRecords()
{
    // The marks come from the verdicts stored with the records' captures, read first.
    std::map<std::int64_t, RecordVerdicts> verdicts;
    for (const RecordVerdicts& counts : dao_->findRecordVerdicts())
        verdicts[counts.recordId] = counts;
    // The loop over the counts cannot tell a failed read from an empty one, so the error is
    // checked apart; otherwise a failure would look like records without verdicts.
    if (!dao_->lastError().empty())
        return false;
    std::vector<RecordListRow> rows;
    // Rows are gathered in a local list, so a read that breaks off halfway leaves array_ as it
    // was. operator[] gives a record without verdicts a default RecordVerdicts.
    if (!dao_->forEachRecord([&rows, &verdicts](const RecordData& record) {
            rows.push_back(RecordListRow::from(record, verdicts[record.recordId()]));
        }))
        return false;
    array_ = std::move(rows);
    tableView_->reloadData();
    return true;
}

int RightSideBarViewController::numberOfRows(ui::Table&)
{
    return static_cast<int>(array_.size());
}

float RightSideBarViewController::heightForRow(ui::Table&, int)
{
    return kRowHeight;
}

void RightSideBarViewController::setTableCell(ui::Label& label, ui::TableRow& row, int tag, bool large)
{
    label.setAlignment(Qt::AlignCenter);
    View::setTag(label, tag);
    label.setWordWrap(true);
    label.setTextColor(ui::Colors::rgb(222, 222, 222));
    label.setFont(ui::Fonts::named(QStringLiteral("helvetica"), large ? 12 : 10));
    View::addSubview(row, label);
}

ui::TableRow* RightSideBarViewController::rowAt(ui::Table& table, int index)
{
    // Labels are built only for a new row. A reused one still carries another record's texts, so
    // everything that depends on the record is set further down on each call.
    ui::TableRow* row = table.dequeueReusableRow(QString::fromLatin1(kCellIdentifier));
    if (!row) {
        row = new ui::TableRow(QString::fromLatin1(kCellIdentifier));
        const double lineWidth = screen_with_ - kTableX;
        for (const CellLabel& cell : kCellLabels) {
            auto* label = new ui::Label(row);
            View::setFrame(*label, cell.frame);
            setTableCell(*label, *row, cell.tag, cell.large);
        }
        View::filled(*row, QRectF(0, 22, lineWidth, 1), ui::Colors::rgb(47, 47, 47));
        // The row's bottom edge, drawn inside the row so that it shows.
        View::filled(*row, QRectF(0, kRowHeight - 1, lineWidth, 1), ui::Colors::white(0.5));
        auto* arrow = new ui::ImageView(QStringLiteral("izan_cell_jian.png"), row);
        View::setFrame(*arrow, 246, 26, 15, 20);
        auto* mark = new ui::Label(row);
        View::setFrame(*mark, kMarkFrame);
        View::setTag(*mark, kMarkTag);
        mark->setAlignment(Qt::AlignCenter);
        mark->setTextColor(Qt::white);
        mark->setFont(ui::Fonts::boldSystem(8));
    }
    row->setSelectionStyle(ui::TableRow::SelectionStyle::None);
    View::setBackground(*row, ui::Colors::clear());
    const RecordListRow& entry = array_[static_cast<size_t>(index)];
    for (const CellLabel& cell : kCellLabels)
        static_cast<ui::Label*>(row->viewWithTag(cell.tag))->setText(QString::fromStdString(entry.byTag(cell.tag)));
    auto* mark = static_cast<ui::Label*>(row->viewWithTag(kMarkTag));
    mark->setText(QString::fromStdString(entry.verdictMark));
    // Set both ways, since a reused row may come from a record whose mark was hidden or shown.
    mark->setVisible(!entry.verdictMark.empty());
    ui::VerdictTint::apply(*mark, entry.verdictMark,
                           entry.verdictMark == "FAIL" ? "a reading of the record failed" : "every judged reading passed");
    return row;
}

void RightSideBarViewController::didSelectRow(ui::Table&, int row)
{
    // Set before presenting, because the report reads its record by this id.
    selectedRecordId = array_[static_cast<size_t>(row)].recordId();
    presentModal(new HistoryViewController, true);
}

void RightSideBarViewController::commitDelete(ui::Table& table, int row)
{
    const std::int64_t recordId = array_[static_cast<size_t>(row)].recordId();
    std::string error;
    // The database goes first: if the delete fails, the list still shows the record and only a log
    // line and an alert follow.
    if (!RecordTransactions::deleteRecord(*dao_, recordId, &error)) {
        Log::line("record list: record " + std::to_string(recordId) + " was not deleted: " + error);
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kNotDeletedMessage), ui::Alert::Callback());
        return;
    }
    // Erased before deleteRow(), so that the count is already one lower if the table asks
    // numberOfRows() during the removal. Deleting row 1 of 3 leaves indexes 0 and 1, with the
    // former row 2 now at index 1.
    array_.erase(array_.begin() + row);
    table.deleteRow(row);
}

} // namespace norvalis
