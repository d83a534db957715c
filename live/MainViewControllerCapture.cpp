// The capture and the session table of the live screen.
#include "live/MainViewController.h"

#include "live/ScreenSize.h"
#include "live/SessionCellLabel.h"
#include "live/SessionRowRules.h"
#include "live/model/SessionTableLayout.h"
#include "live/model/StoredVerdict.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/CellEditor.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/View.h"

#include "ui_MainViewController.h"

#include <QTimer>

namespace norvalis {

using ui::View;

namespace {

constexpr const char* kCellIdentifier = "Cell";
// Has to equal a column tag in SessionTableLayout::kColumns, since rowAt dereferences the view it
// finds under this tag without checking it.
constexpr int kResultTag = 4;
constexpr int kCommentsTag = 6;
constexpr const char* kCommentNotSavedMessage = "The comment could not be saved.";
// From this many rows on, a capture scrolls its row into view.
constexpr int kRowsBeforeScrolling = 3;
// How often a capture that met another program's lock tries again.
constexpr std::chrono::milliseconds kLockRetryInterval{50};

} // namespace

// The data source and delegate are set before reloadData, which asks this object for its rows. The
// comment editor is made last because it is built on the table and its callbacks reach back into
// it.
void MainViewController::initTableView()
{
    tableView_ = new ui::Table(this);
    // Both screen sizes start at 0, so they must have been stored before this runs or the table
    // gets no width.
    View::setFrame(*tableView_, 0, SessionTableLayout::kTableY, screenWidth,
                   screenHeight - SessionTableLayout::kTableHeightReserve);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setShowsScrollIndicator(true);
    tableView_->setAccessibleName(QStringLiteral("Session"));
    View::addSubview(*this, *tableView_);
    // The editor finds the comment cell by row number on each call and keeps no label, because row
    // views are reused for other rows. A row that is out of view yields nullptr. The text comes
    // from the captured row, not from the label.
    commentEditor_ = new ui::CellEditor(
        *tableView_,
        [this](int row) -> QWidget* {
            ui::TableRow* view = tableView_->visibleRow(row);
            return view ? view->viewWithTag(kCommentsTag) : nullptr;
        },
        [this](int row) { return QString::fromStdString(capture().rows()[static_cast<std::size_t>(row)].comments); },
        [this](int row, const QString& text) { keepComment(row, text); });
    tableView_->reloadData();
}

// The table is reloaded only after setComment succeeds. On failure the alert is shown and the
// table is left as it was.
void MainViewController::keepComment(int row, const QString& text)
{
    if (!capture().setComment(static_cast<std::size_t>(row), MeasurementCapture::storedComment(text.toStdString()))) {
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kCommentNotSavedMessage), ui::Alert::Callback());
        return;
    }
    tableView_->reloadData();
}

void MainViewController::pressRecord()
{
    if (!model().strfunction())
        return;
    // The last reading of a tester that went away is stale: it must not be stored under a new time.
    if (shownState_ == 0) {
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kNotConnectedMessage), ui::Alert::Callback());
        return;
    }
    // The verdict of the reading as it is judged now goes with it, never to be judged again.
    const MeasurementCapture::Outcome outcome = capture().capture(model(), StoredVerdict::of(session_.verdict()));
    // Only the capture that brings pending() to 1 starts the timer. If a second press also has to
    // wait, pending() is 2 and the running retries serve both, so two timer chains never run side
    // by side.
    if (outcome != MeasurementCapture::Outcome::Waiting) {
        captureEnded(outcome);
    } else if (capture().pending() == 1) {
        // Another program holds the database: try again from the event loop, so the readings
        // go on meanwhile.
        QTimer::singleShot(kLockRetryInterval, this, [this] { retryWaitingCaptures(); });
    }
}

// Each single shot arms the next one only while something still waits, so the chain ends by
// itself. A lock held for 200 ms costs about four tries. With this object as the timer's context,
// no retry runs after it is destroyed.
void MainViewController::retryWaitingCaptures()
{
    for (const MeasurementCapture::Outcome outcome : capture().retryWaiting())
        captureEnded(outcome);
    if (capture().waiting())
        QTimer::singleShot(kLockRetryInterval, this, [this] { retryWaitingCaptures(); });
}

// Both the direct path in pressRecord and the retries end here, so a capture that had to wait is
// shown just like one stored at once. Only Stored goes on to change the button and the table.
void MainViewController::captureEnded(MeasurementCapture::Outcome outcome)
{
    switch (outcome) {
    case MeasurementCapture::Outcome::NothingToCapture:
    case MeasurementCapture::Outcome::Waiting:
        return;
    case MeasurementCapture::Outcome::NotStored:
        // A row the database does not hold would vanish on saving: tell the user instead.
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kNotSavedMessage), ui::Alert::Callback());
        return;
    case MeasurementCapture::Outcome::Stored:
        break;
    }
    setBarButtonImage(*ui_->Rightbtn, "izan_home_button_save.png");
    // The table has to take in the new row before it can scroll to it.
    tableView_->appendRows();
    // Counted after the store, so the new row is included: with 2 rows nothing scrolls, with 3 the
    // table scrolls to index 2.
    const int rows = static_cast<int>(capture().rows().size());
    if (rows >= kRowsBeforeScrolling)
        tableView_->scrollToRow(rows - 1, ui::Table::ScrollPosition::Bottom, false);
}

// The rows are emptied first, because reloadData reads them again through numberOfRows.
void MainViewController::pressClearTable()
{
    capture().clear();
    tableView_->reloadData();
}

float MainViewController::getCellHeight(const std::string& parameters, const std::string& result) const
{
    return SessionTableLayout::getCellHeight(parameters, result);
}

// The tag is the only way back to the label: rowAt looks it up with viewWithTag when it fills a
// row.
void MainViewController::setTableCell(ui::Label& label, ui::TableRow& row, int tag)
{
    label.setAlignment(Qt::AlignCenter);
    View::setTag(label, tag);
    label.setWordWrap(true);
    label.setFont(SessionTableLayout::cellFont());
    View::addSubview(row, label);
}

int MainViewController::numberOfRows(ui::Table&)
{
    return static_cast<int>(capture().rows().size());
}

// Takes the height from rowHeights_, as rowAt does, so the space the table gives a row matches the
// height its cells are laid out for.
float MainViewController::heightForRow(ui::Table&, int row)
{
    const std::vector<CaptureRow>& rows = capture().rows();
    rowHeights_.keepFirst(rows.size());
    return rowHeights_.heightOf(static_cast<std::size_t>(row), rows[static_cast<std::size_t>(row)]);
}

void MainViewController::didSelectRow(ui::Table&, int row)
{
    commentEditor_->rowSelected(row);
}

// Labels and fixed styling are made once for each new row view. Frames, texts, tint and rules are
// set on every call, since a reused view still carries those of the row it showed before.
ui::TableRow* MainViewController::rowAt(ui::Table& table, int index)
{
    const CaptureRow& captured = capture().rows()[static_cast<std::size_t>(index)];
    const double height = rowHeights_.heightOf(static_cast<std::size_t>(index), captured);
    ui::TableRow* row = table.dequeueReusableRow(QString::fromLatin1(kCellIdentifier));
    if (!row) {
        row = new ui::TableRow(QString::fromLatin1(kCellIdentifier));
        for (const auto& column : SessionTableLayout::kColumns)
            setTableCell(*new SessionCellLabel(row), *row, column.tag);
        SessionRowRules::add(*row);
        View::setBackground(*row, ui::Colors::clear());
        row->setSelectionStyle(ui::TableRow::SelectionStyle::None);
        ui::Label* builtIn = row->textLabel();
        builtIn->setFont(ui::Fonts::system(14));
        builtIn->setTextColor(Qt::blue);
        builtIn->setHighlightedTextColor(Qt::transparent);
    }
    for (const auto& column : SessionTableLayout::kColumns) {
        auto* label = static_cast<ui::Label*>(row->viewWithTag(column.tag));
        View::setFrame(*label, SessionTableLayout::cellFrame(column, height));
        label->setText(QString::fromStdString(captured.column(column.tag)));
    }
    // A row without a verdict is tinted from a default one instead of being skipped, or a reused
    // view would keep its old tint. It is a named local because the reference below may bind to
    // it.
    const CaptureVerdict noVerdict;
    const CaptureVerdict& verdict = captured.verdict ? *captured.verdict : noVerdict;
    ui::VerdictTint::apply(*row->viewWithTag(kResultTag), StoredVerdict::mark(verdict), StoredVerdict::describe(verdict));
    // The rules depend on the height: at 44 points the bottom one lies at y 43.
    SessionRowRules::layOut(*row, height);
    return row;
}

} // namespace norvalis
