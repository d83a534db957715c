#include "live/SessionTable.h"

#include "live/SessionRow.h"
#include "live/model/SessionTableLayout.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CellEditor.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"

#include <QTimer>

#include <utility>

namespace norvalis {

using ui::View;

namespace {

constexpr int kCommentsTag = 6;
constexpr const char* kCommentNotSavedMessage = "The comment could not be saved.";
// From this many rows on, a capture scrolls its row into view.
constexpr int kRowsBeforeScrolling = 3;
// How often a capture that met another program's lock tries again.
constexpr std::chrono::milliseconds kLockRetryInterval{50};

} // namespace

SessionTable::SessionTable(QWidget& screen, const QRectF& frame, MeasurementCapture& capture,
                           std::function<void()> rowStored)
    : capture_(capture), rowStored_(std::move(rowStored)), view_(new ui::Table(&screen))
{
    View::setFrame(*view_, frame);
    view_->setDataSource(this);
    view_->setDelegate(this);
    view_->setShowsScrollIndicator(true);
    view_->setAccessibleName(QStringLiteral("Session"));
    View::addSubview(screen, *view_);
    commentEditor_ = new ui::CellEditor(
        *view_,
        [this](int row) -> QWidget* {
            ui::TableRow* shown = view_->visibleRow(row);
            return shown ? shown->viewWithTag(kCommentsTag) : nullptr;
        },
        [this](int row) { return QString::fromStdString(capture_.rows()[static_cast<std::size_t>(row)].comments); },
        [this](int row, const QString& text) { keepComment(row, text); });
    view_->reloadData();
}

// The table, its rows and the comment editor go with the part: none of them asks a part that is gone.
SessionTable::~SessionTable()
{
    delete view_;
}

void SessionTable::keepComment(int row, const QString& text)
{
    if (!capture_.setComment(static_cast<std::size_t>(row), MeasurementCapture::storedComment(text.toStdString()))) {
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kCommentNotSavedMessage), ui::Alert::Callback());
        return;
    }
    view_->reloadData();
}

void SessionTable::record(const DisplayModel& model, const CaptureVerdict& verdict)
{
    const MeasurementCapture::Outcome outcome = capture_.capture(model, verdict);
    if (outcome != MeasurementCapture::Outcome::Waiting) {
        captureEnded(outcome);
    } else if (capture_.pending() == 1) {
        // Another program holds the database: try again from the event loop, so the readings
        // go on meanwhile.
        QTimer::singleShot(kLockRetryInterval, view_, [this] { retryWaitingCaptures(); });
    }
}

void SessionTable::retryWaitingCaptures()
{
    for (const MeasurementCapture::Outcome outcome : capture_.retryWaiting())
        captureEnded(outcome);
    if (capture_.waiting())
        QTimer::singleShot(kLockRetryInterval, view_, [this] { retryWaitingCaptures(); });
}

void SessionTable::captureEnded(MeasurementCapture::Outcome outcome)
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
    if (rowStored_)
        rowStored_();
    view_->appendRows();
    const int rows = static_cast<int>(capture_.rows().size());
    if (rows >= kRowsBeforeScrolling)
        view_->scrollToRow(rows - 1, ui::Table::ScrollPosition::Bottom, false);
}

void SessionTable::clear()
{
    capture_.clear();
    view_->reloadData();
}

float SessionTable::getCellHeight(const std::string& parameters, const std::string& result) const
{
    return SessionTableLayout::getCellHeight(parameters, result);
}

int SessionTable::numberOfRows(ui::Table&)
{
    return static_cast<int>(capture_.rows().size());
}

float SessionTable::heightForRow(ui::Table&, int row)
{
    const std::vector<CaptureRow>& rows = capture_.rows();
    rowHeights_.keepFirst(rows.size());
    return rowHeights_.heightOf(static_cast<std::size_t>(row), rows[static_cast<std::size_t>(row)]);
}

void SessionTable::didSelectRow(ui::Table&, int row)
{
    commentEditor_->rowSelected(row);
}

ui::TableRow* SessionTable::rowAt(ui::Table& table, int index)
{
    const CaptureRow& captured = capture_.rows()[static_cast<std::size_t>(index)];
    ui::TableRow* row = SessionRow::reused(table);
    if (!row) {
        row = SessionRow::make();
        View::setBackground(*row, ui::Colors::clear());
        // The row's own text label is styled, never given a text: nothing of it is drawn, so it
        // is not shown (a row is then one view to paint).
        ui::Label* builtIn = row->textLabel();
        builtIn->setFont(ui::Fonts::system(14));
        builtIn->setTextColor(Qt::blue);
        builtIn->setHighlightedTextColor(Qt::transparent);
        builtIn->hide();
    }
    const CaptureVerdict noVerdict;
    SessionRow::show(*row, rowHeights_.heightOf(static_cast<std::size_t>(index), captured),
                     [&captured](int tag) { return captured.column(tag); },
                     captured.verdict ? *captured.verdict : noVerdict);
    return row;
}

} // namespace norvalis
