/*
 * Shows one stored measurement as a table of title and value rows under a bar with a back button,
 * and lets its comment be edited. viewDidLoad opens the database and builds the views; the rows
 * are read later, when the screen appears with an empty table. A successful read puts the records
 * in arrays_ and the row texts in array_, and the table callbacks then serve rows from array_. An
 * edited comment goes to the database first and then into both copies, so the two must stay in
 * step.
 */
#include "history/HistoryCellViewController.h"

#include "history/HistorySelection.h"
#include "history/PaperTable.h"
#include "live/model/MeasurementCapture.h"
#include "live/model/StoredVerdict.h"
#include "platform/ui/Alert.h"
#include "platform/ui/WrappedLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/CellEditor.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/View.h"
#include "history/LockedRead.h"
#include "storage/ServiceDao.h"

#include <QFontMetricsF>

namespace norvalis {

using ui::View;

namespace {

constexpr const char* kCellIdentifier = "Cell";
constexpr double kBarHeight = 44;
constexpr int kTitleTag = 1;
constexpr int kValueTag = 2;
constexpr int kLineTag = 3;
// Row numbers are positions in MeasureDetail::kTitles, because showMeasure appends one row per
// title in that order. Reordering the titles means changing these two constants as well.
constexpr int kResultRow = 3;
constexpr int kCommentsRow = 5;
constexpr const char* kCommentNotSavedMessage = "The comment could not be saved.";

ui::Label* addRowLabel(ui::TableRow& row, int tag)
{
    auto* label = new ui::WrappedLabel(&row);
    // The tag is how rowAt finds the label again in a reused row, and how the comment editor finds
    // the value label.
    View::setTag(*label, tag);
    label->setFont(ui::Fonts::named(QStringLiteral("Helvetica"), 12));
    label->setWordWrap(true);
    return label;
}

} // namespace

HistoryCellViewController::HistoryCellViewController(QWidget* parent) : ui::Screen(parent) {}

HistoryCellViewController::~HistoryCellViewController() = default;

void HistoryCellViewController::viewDidLoad()
{
    const QSizeF screen = ui::MainScreen::size();
    table_with_ = screen.width();
    table_height_ = screen.height();
    cell_height_ = MeasureDetail::cellHeight(table_height_);
    dao_ = LockedRead::database();
    // Built on *dao_, so dao_ has to be set first. Its declaration after dao_ in the class also
    // means it is destroyed before the database object.
    measureRead_ = std::make_unique<LockedRead>(*dao_);
    View::setBackground(*this, ui::Colors::pattern(QStringLiteral("background.png")));

    auto* bar = new ui::ImageView(QStringLiteral("izan_contrast_tab"), this);
    View::setFrame(*bar, 0, 0, table_with_, kBarHeight);
    View::addSubview(*this, *bar);
    backButton_ = new ui::Button(bar);
    View::setFrame(*backButton_, 6, 0, 44, kBarHeight);
    backButton_->setImage(QStringLiteral("izan_home_button_back.png"));
    backButton_->setAccessibleName(QStringLiteral("Back"));
    backButton_->onTouchUpInside([this] { pressHistoryCellBack(); });
    titles_ = new ui::Label(QStringLiteral(" "), bar);
    View::setFrame(*titles_, (table_with_ - 60) / 2, 0, 60, kBarHeight);
    titles_->setFont(ui::Fonts::named(QStringLiteral("Arial"), 18));
    titles_->setTextColor(Qt::white);
    titles_->setAlignment(Qt::AlignCenter);

    auto* divider = new ui::ImageView(QStringLiteral("izan_all_line.png"), this);
    View::setFrame(*divider, 0, kBarHeight, table_with_, 2);
    View::addSubview(*this, *divider);
    // Comes last because the table's frame uses the screen size, and its rows use cell_height_,
    // both set above.
    initTableView();
}

void HistoryCellViewController::initTableView()
{
    const double top = MeasureDetail::kBarHeight;
    tableView_ = PaperTable::add(*this, QRectF(0, top, table_with_, table_height_ - top), this, this);
    tableView_->setAccessibleName(QStringLiteral("Measurement detail"));
    commentEditor_ = new ui::CellEditor(
        *tableView_,
        [this](int row) -> QWidget* {
            // Gives a widget for the Comments row alone, and only once a measurement is loaded;
            // other rows, or a Comments row that is not visible, give null.
            ui::TableRow* view = row == kCommentsRow && !arrays_.empty() ? tableView_->visibleRow(row) : nullptr;
            return view ? view->viewWithTag(kValueTag) : nullptr;
        },
        [this](int row) { return QString::fromStdString(array_[static_cast<size_t>(row)].DataName); },
        [this](int, const QString& text) { keepComment(text); });
}

void HistoryCellViewController::didSelectRow(ui::Table&, int row)
{
    commentEditor_->rowSelected(row);
}

void HistoryCellViewController::keepComment(const QString& text)
{
    const std::string comments = MeasurementCapture::storedComment(text.toStdString());
    // The empty check comes first so that front() is never called on an empty vector. On failure
    // the method returns before touching arrays_ or array_, so the row keeps the earlier comment.
    if (arrays_.empty() || !dao_->updateComments(arrays_.front().dataId(), comments)) {
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kCommentNotSavedMessage), ui::Alert::Callback());
        return;
    }
    arrays_.front().setComments(comments);
    // The text is derived again through MeasureDetail::value, as showMeasure does, so the row
    // reads the same now as after a fresh load.
    array_[kCommentsRow].DataName = MeasureDetail::value(arrays_.front(), kCommentsRow);
    tableView_->reloadData();
}

void HistoryCellViewController::viewDidAppear(bool animated)
{
    ui::Screen::viewDidAppear(animated);
    // Coming back to a screen that already has rows does not read again; after a failed first read
    // the table is still empty, so the next appearance retries.
    if (tableView_->numberOfRows() == 0)
        getMeasureData();
}

void HistoryCellViewController::getMeasureData()
{
    measureRead_->run(
        [this] {
            std::vector<MeasureData> found = dao_->findMeasureofDataId(selectedDataId);
            // An empty result can also mean that no such record exists, so failure is told from
            // lastError and not from the vector.
            if (!dao_->lastError().empty())
                return false;
            verdict_ = dao_->findCaptureVerdict(selectedDataId);
            if (!dao_->lastError().empty())
                return false;
            // Runs after the verdict is stored because rowAt reads verdict_ while building the
            // Result row. Rows are replaced only when both queries succeeded.
            showMeasure(std::move(found));
            return true;
        },
        [this] { measureRead_->sayNotRead("measurement"); });
}

void HistoryCellViewController::showMeasure(std::vector<MeasureData> found)
{
    // setTableviewData appends, so rows of an earlier read must be dropped first.
    array_.clear();
    arrays_ = std::move(found);
    for (const MeasureData& measure : arrays_) {
        for (int index = 0; index < int(MeasureDetail::kTitles.size()); ++index)
            setTableviewData(index, MeasureDetail::value(measure, index));
        setTitleName(QString::fromStdString(measure.recordName()));
    }
}

void HistoryCellViewController::setTitleName(const QString& name)
{
    constexpr int kSmallestTitlePoints = 12;
    const double width = titles_->contentsRect().width();
    const QFont font = ui::Fonts::shrunkToFit(ui::Fonts::named(QStringLiteral("Arial"), 18), name, width, kSmallestTitlePoints);
    titles_->setFont(font);
    // Measured with the font chosen above, not the 18-point one, so a name that fits after
    // shrinking is not cut.
    titles_->setText(QFontMetricsF(font).elidedText(name, Qt::ElideRight, width));
    View::setDescription(*titles_, name);
    titles_->setAccessibleName(name);
}

void HistoryCellViewController::setTableviewData(int index, const std::string& title)
{
    // The index must lie within kTitles, and `title` is the value text, not the heading.
    array_.push_back({MeasureDetail::kTitles[static_cast<size_t>(index)], title});
    tableView_->reloadData();
}

void HistoryCellViewController::pressHistoryCellBack()
{
    dismissModal(true);
}

bool HistoryCellViewController::escape()
{
    pressHistoryCellBack();
    return true;
}

int HistoryCellViewController::numberOfRows(ui::Table&)
{
    return static_cast<int>(array_.size());
}

float HistoryCellViewController::heightForRow(ui::Table&, int)
{
    return static_cast<float>(cell_height_);
}

ui::TableRow* HistoryCellViewController::rowAt(ui::Table& table, int index)
{
    ui::TableRow* row = table.dequeueReusableRow(QString::fromLatin1(kCellIdentifier));
    if (!row) {
        // A reused row keeps its labels and only gets new texts.
        row = new ui::TableRow(QString::fromLatin1(kCellIdentifier));
        ui::Label* title = addRowLabel(*row, kTitleTag);
        // Headings span x 0 to 70 and values 80 to 315, leaving a gap of 10.
        View::setFrame(*title, 0, 0, 70, cell_height_);
        View::setBackground(*title, ui::Colors::tableHeader());
        title->setTextColor(Qt::white);
        title->setAlignment(Qt::AlignCenter);
        ui::Label* value = addRowLabel(*row, kValueTag);
        View::setFrame(*value, 80, 0, 235, cell_height_);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The row's bottom edge, drawn inside the row so that it shows.
        View::setTag(*View::filled(*row, QRectF(0, cell_height_ - 1, table_with_, 1), ui::Colors::tableRule()), kLineTag);
        row->setSelectionStyle(ui::TableRow::SelectionStyle::None);
    }
    const MeasureDetail::Row& entry = array_[static_cast<size_t>(index)];
    // The cast relies on addRowLabel having put a label under this tag when the row was created.
    static_cast<ui::Label*>(row->viewWithTag(kTitleTag))->setText(QString::fromStdString(entry.FunName));
    auto* value = static_cast<ui::Label*>(row->viewWithTag(kValueTag));
    value->setText(QString::fromStdString(entry.DataName));
    const CaptureVerdict verdict = index == kResultRow && verdict_ ? *verdict_ : CaptureVerdict{};
    // Applied to every row, with a default verdict outside the Result row, because a reused row
    // could otherwise keep the tint of the Result row it showed before.
    ui::VerdictTint::apply(*value, StoredVerdict::mark(verdict), StoredVerdict::describe(verdict));
    return row;
}

} // namespace norvalis
