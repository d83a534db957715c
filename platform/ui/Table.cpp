/*
 * Shows a vertical list with row views only for the rows in view. reloadData() and appendRows()
 * cache heights and running tops, set the range of the hidden vertical scroll bar and call
 * layoutRows(), which recycles views outside the visible span and asks the data source for new
 * ones. The bar's value is the offset, so wheel, drag, keys and indicator meet in
 * scrollContentsBy(). Taps and keys end in select(), a confirmed delete in commitDelete().
 * setDataSource() and setDelegate() only store pointers, so call reloadData() afterwards.
 */
#include "platform/ui/Table.h"

#include "platform/Log.h"
#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "platform/ui/TableEditing.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/TableScrollIndicator.h"
#include "platform/ui/ViewAnimation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace norvalis::ui {

namespace {
constexpr int deleteButtonWidth = 82;
constexpr double swipeDistance = 12.0;
constexpr double dragDistance = 8.0;
constexpr double tapDistance = 10.0;
constexpr int scrollMillis = 300;
// Rows kept per identifier for reuse; more than a screen ever shows.
constexpr std::size_t reusePerIdentifier = 64;

int whole(double value)
{
    return static_cast<int>(std::lround(value));
}

// The focus frame over the focused row; clicks go through it to the row.
class RowFocusFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FocusFrame::paint(painter, QRectF(rect()));
    }
};
} // namespace

Table::Table(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // A scroll area's viewport has the Base role, which its rows and labels would inherit: their
    // backgrounds and text colours (set on the Window roles) would then be ignored.
    viewport()->setBackgroundRole(QPalette::Window);
    verticalScrollBar()->setSingleStep(20);

    deleteButton_ = new QPushButton(QStringLiteral("Delete"), viewport());
    deleteButton_->setFlat(true);
    deleteButton_->setAutoFillBackground(true);
    deleteButton_->setFocusPolicy(Qt::NoFocus);
    deleteButton_->setFont(Fonts::system(15));
    QPalette red = deleteButton_->palette();
    red.setColor(QPalette::Button, Colors::rgb(255, 59, 48));
    red.setColor(QPalette::ButtonText, Qt::white);
    deleteButton_->setPalette(red);
    deleteButton_->hide();
    connect(deleteButton_, &QPushButton::clicked, this, &Table::commitDelete);

    setFocusPolicy(Qt::StrongFocus);
    focusFrame_ = new RowFocusFrame(viewport());
    focusFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    focusFrame_->hide();
}

Table::~Table() = default;

TableEditing* Table::editing() const
{
    // The delegate wins when both implement TableEditing. The interfaces are unrelated, so the
    // cast looks through the concrete object, and gives null for a null pointer.
    if (auto* editing = dynamic_cast<TableEditing*>(delegate_))
        return editing;
    return dynamic_cast<TableEditing*>(dataSource_);
}

bool Table::offersDelete() const
{
    return editing() != nullptr;
}

// The viewport's size from the table's own frame: a hidden table gets its resize events only
// when shown, but rows are laid out before that.
QSize Table::viewportSize() const
{
    return contentsRect().size();
}

void Table::reloadData()
{
    hideDelete();
    // Before the rows are asked for again, so rowAt() can dequeue these views; recycling also
    // clears their highlight, so resetting selected_ is enough.
    recycleAll();
    selected_ = -1;
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfRows(*this)) : 0;
    heights_.clear();
    tops_.clear();
    addRowsUpTo(count);
}

void Table::appendRows()
{
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfRows(*this)) : 0;
    if (count < numberOfRows()) {
        reloadData();
        return;
    }
    hideDelete();
    deselectRow(selected_, false);
    addRowsUpTo(count);
}

// Asks the heights of the rows from numberOfRows() to count and lays out what comes into view.
void Table::addRowsUpTo(int count)
{
    // Starts after the rows already known: from 0 once reloadData() has cleared the vectors, else
    // at the appended rows. Heights 44, 30, 44 give tops 0, 44, 74.
    for (int row = numberOfRows(); row < count; ++row) {
        const double top = contentHeight();
        const double height = delegate_ ? delegate_->heightForRow(*this, row) : rowHeight_;
        // A NaN, infinite or negative height becomes 0. This keeps tops_ ascending, which the
        // binary search in firstRowFrom() relies on.
        heights_.push_back(std::isfinite(height) && height > 0.0 ? height : 0.0);
        tops_.push_back(top);
    }
    // Needs the finished heights: narrowing the range can move the bar's value, which runs
    // layoutRows() at once.
    updateScrollRange();
    // The focus stays on the same place: after a delete, on the row that took its place.
    keyRow_ = std::min(keyRow_, count - 1);
    if (hasFocus())
        chooseFocusedRow();
    layoutRows();
}

double Table::heightOfRow(int row) const
{
    return row >= 0 && row < numberOfRows() ? heights_[row] : 0.0;
}

QRectF Table::rectForRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    return QRectF(0.0, tops_[row], viewportSize().width(), heights_[row]);
}

double Table::contentHeight() const
{
    return heights_.empty() ? 0.0 : tops_.back() + heights_.back();
}

TableRow* Table::dequeueReusableRow(const QString& identifier)
{
    // Entries leave the pool as they are examined, so a pooled view is not handed out twice; one
    // destroyed meanwhile reads as null and is skipped.
    for (auto [it, end] = reusable_.equal_range(identifier); it != end;) {
        QPointer<TableRow> row = it->second;
        it = reusable_.erase(it);
        if (row)
            return row.data();
    }
    return nullptr;
}

TableRow* Table::visibleRow(int row) const
{
    const auto found = visible_.find(row);
    return found == visible_.end() ? nullptr : found->second.data();
}

void Table::scrollToRow(int row, ScrollPosition position, bool animated)
{
    if (row < 0 || row >= numberOfRows()) {
        Log::line("table: no row " + std::to_string(row) + " to scroll to");
        return;
    }
    const double top = tops_[row];
    const double bottom = top + heights_[row];
    const double height = viewportSize().height();
    // None scrolls only when needed. With the view at 50 to 110, a row at 88 to 132 sticks out
    // below, so Bottom is used and the offset becomes 132 - 60 = 72.
    if (position == ScrollPosition::None) {
        if (top < contentOffset())
            position = ScrollPosition::Top;
        else if (bottom > contentOffset() + height)
            position = ScrollPosition::Bottom;
        else
            return;
    }
    double offset = top;
    if (position == ScrollPosition::Bottom)
        offset = bottom - height;
    else if (position == ScrollPosition::Middle)
        offset = (top + bottom - height) / 2.0;
    setContentOffset(offset, animated);
}

double Table::contentOffset() const
{
    return verticalScrollBar()->value();
}

void Table::setContentOffset(double y, bool animated)
{
    QScrollBar* bar = verticalScrollBar();
    // Clamped, so callers may pass offsets beyond either end once the range is up to date.
    const int target = std::clamp(whole(y), bar->minimum(), bar->maximum());
    if (!animated || !ViewAnimation::enabled()) {
        bar->setValue(target);
        return;
    }
    // No start value, so it runs from the current offset; each step that changes the bar's value
    // lays out the rows again.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(scrollMillis);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Table::deleteRow(int row)
{
    const int expected = numberOfRows() - 1;
    // The data source has already dropped the row, so one less than the table's count is expected.
    // A mismatch is only logged; the reload takes the new count.
    const int count = dataSource_ ? dataSource_->numberOfRows(*this) : 0;
    if (row < 0 || row > expected || count != expected)
        Log::line("table: deleting row " + std::to_string(row) + " of "
                  + std::to_string(numberOfRows()) + " but the data source has "
                  + std::to_string(count) + " rows");
    const double offset = contentOffset();
    reloadData();
    setContentOffset(offset, false);
}

void Table::deselectRow(int row, bool)
{
    if (row != selected_)
        return;
    setHighlight(row, false);
    selected_ = -1;
}

void Table::setBackgroundView(QWidget* view)
{
    // Without this, passing the current view again would delete it and then use it.
    if (backgroundView_ == view)
        return;
    delete backgroundView_;
    backgroundView_ = view;
    if (!view)
        return;
    view->setParent(viewport());
    view->setGeometry(QRect(QPoint(0, 0), viewportSize()));
    view->lower();
    view->show();
}

void Table::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
    placeIndicator();
}

void Table::setShowsScrollIndicator(bool shown)
{
    if (shown == (indicator_ != nullptr))
        return;
    if (!shown) {
        delete std::exchange(indicator_, nullptr);
        return;
    }
    // A second bar over the rows, kept in step with the table's own (hidden) one.
    QScrollBar* own = verticalScrollBar();
    indicator_ = new TableScrollIndicator(this);
    indicator_->setFocusPolicy(Qt::NoFocus);
    indicator_->setRange(own->minimum(), own->maximum());
    indicator_->setPageStep(own->pageStep());
    indicator_->setValue(own->value());
    connect(own, &QScrollBar::rangeChanged, indicator_, [this](int minimum, int maximum) {
        indicator_->setRange(minimum, maximum);
        indicator_->setPageStep(verticalScrollBar()->pageStep());
        placeIndicator();
    });
    // The two bars drive each other. This ends by itself, since setValue() emits valueChanged only
    // when the value differs.
    connect(own, &QScrollBar::valueChanged, indicator_, &QScrollBar::setValue);
    connect(indicator_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    placeIndicator();
}

void Table::placeIndicator()
{
    if (!indicator_)
        return;
    constexpr int width = 8;
    indicator_->setGeometry(this->width() - width, 0, width, height());
    indicator_->setVisible(verticalScrollBar()->maximum() > 0);
    indicator_->raise();
}

void Table::scrollContentsBy(int, int)
{
    layoutRows();
}

void Table::updateScrollRange()
{
    const int height = viewportSize().height();
    QScrollBar* bar = verticalScrollBar();
    // Set before the range, because the indicator copies this step when rangeChanged arrives.
    bar->setPageStep(std::max(1, height));
    // Rounded up so the last fraction of a point can be reached: content of 100.2 in a height of
    // 80 gives a maximum of 21. Shorter content gives 0, which means no scrolling.
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(contentHeight())) - height));
}

int Table::rowAtY(double contentY) const
{
    const int row = firstRowFrom(contentY);
    // Tops are inclusive and bottoms exclusive, so a shared edge belongs to the lower row. For a y
    // above the content firstRowFrom() yields row 0, which the top check turns away.
    if (row >= numberOfRows() || contentY < tops_[row] || contentY >= tops_[row] + heights_[row])
        return -1;
    return row;
}

// The first row whose bottom lies below contentY (numberOfRows() when none).
int Table::firstRowFrom(double contentY) const
{
    // Finds the last row whose top is at or above contentY. With tops 0, 44, 88 and y 44,
    // upper_bound gives index 2 and the row is 1. An empty list or a negative y gives -1, raised
    // to 0.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), contentY);
    int row = static_cast<int>(after - tops_.begin()) - 1;
    row = std::max(row, 0);
    // Steps over rows that end at or before contentY, such as rows of height 0, or the last row
    // when y is below the content.
    while (row < numberOfRows() && tops_[row] + heights_[row] <= contentY)
        ++row;
    return row;
}

// Keeps a row view for every row in view: asks the data source for rows coming into view and
// puts rows going out of view up for reuse.
void Table::layoutRows()
{
    if (laying_)
        return;
    // Resizing the viewport below can call resizeEvent(), which would run the layout again inside
    // itself.
    laying_ = true;
    const QSize size = viewportSize();
    if (viewport()->size() != size)
        viewport()->setGeometry(contentsRect());
    const double top = contentOffset();
    const double bottom = top + size.height();
    const int first = firstRowFrom(top);
    int last = first;
    // last is exclusive. Rows of 44, offset 50 and height 100 give the bottom 150, first 1 and
    // last 4, so rows 1 to 3 are shown.
    while (last < numberOfRows() && tops_[last] < bottom)
        ++last;
    // Outgoing rows are recycled before new ones are asked for, so rowAt() can reuse their views
    // in the same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Advanced before recycle() erases the entry, which invalidates only iterators to that
        // entry.
        const int row = (it++)->first;
        if (row < first || row >= last)
            recycle(row);
    }
    for (int row = first; row < last; ++row) {
        // A null from rowAt() is not stored, so that row is asked for again at each layout while
        // in view.
        if (!visibleRow(row) && dataSource_) {
            if (TableRow* view = dataSource_->rowAt(*this, row))
                visible_[row] = view;
        }
        if (TableRow* view = visibleRow(row))
            placeRow(row, *view);
    }
    if (backgroundView_)
        backgroundView_->setGeometry(QRect(QPoint(0, 0), size));
    if (deleteRow_ >= 0)
        showDelete(deleteRow_);
    placeFocusFrame();
    laying_ = false;
}

void Table::placeRow(int row, TableRow& view)
{
    if (view.parentWidget() != viewport())
        view.setParent(viewport());
    const double offset = contentOffset();
    // Both edges are rounded and the height is their difference, so neighbours meet without gap or
    // overlap. Rows of 44.4 at offset 0 take y 0 to 44, then 44 to 89.
    const int y = whole(tops_[row] - offset);
    view.setGeometry(0, y, viewportSize().width(), whole(tops_[row] + heights_[row] - offset) - y);
    view.setHighlighted(row == selected_);
    view.show();
}

void Table::recycle(int row)
{
    const auto found = visible_.find(row);
    if (found == visible_.end())
        return;
    QPointer<TableRow> view = found->second;
    visible_.erase(found);
    if (!view)
        return;
    view->hide();
    view->setHighlighted(false);
    // Views with an empty identifier are not pooled, nor is a 65th of one identifier.
    // deleteLater() waits for the event loop, as the view may still be handling an event.
    if (view->identifier().isEmpty() || reusable_.count(view->identifier()) >= reusePerIdentifier)
        view->deleteLater();
    else
        reusable_.emplace(view->identifier(), view);
}

void Table::recycleAll()
{
    while (!visible_.empty())
        recycle(visible_.begin()->first);
}

void Table::showDelete(int row)
{
    deleteRow_ = row;
    const QRectF frame = rectForRow(row).translated(0.0, -contentOffset());
    deleteButton_->setGeometry(viewportSize().width() - deleteButtonWidth, whole(frame.y()),
                               deleteButtonWidth, whole(frame.height()));
    deleteButton_->show();
    deleteButton_->raise();
    if (focusFrame_ && focusFrame_->isVisible())
        focusFrame_->raise();
}

void Table::hideDelete()
{
    deleteRow_ = -1;
    deleteButton_->hide();
}

void Table::commitDelete()
{
    // Read before hideDelete() resets it to -1.
    const int row = deleteRow_;
    hideDelete();
    TableEditing* handler = editing();
    // The handler comes last, since it may call deleteRow() or reloadData() and replace the rows.
    if (handler && row >= 0 && row < numberOfRows())
        handler->commitDelete(*this, row);
}

void Table::select(int row)
{
    if (selected_ >= 0 && selected_ != row)
        setHighlight(selected_, false);
    selected_ = row;
    setHighlight(row, true);
    // Called last, with the selection already settled, because the delegate may deselect or reload
    // from here.
    if (delegate_)
        delegate_->didSelectRow(*this, row);
}

void Table::keyPressEvent(QKeyEvent* event)
{
    const int rows = numberOfRows();
    const int key = event->key();
    const bool focused = keyRow_ >= 0 && keyRow_ < rows;
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && rows > 0) {
        hideDelete();
        const int step = key == Qt::Key_Down ? 1 : -1;
        // Without a focused row, Down starts at the first row and Up at the last. Otherwise the
        // move stops at either end instead of wrapping.
        setFocusedRow(focused ? std::clamp(keyRow_ + step, 0, rows - 1) : (step > 0 ? 0 : rows - 1));
        scrollToRow(keyRow_, ScrollPosition::None, false);
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && focused) {
        hideDelete();
        select(keyRow_);
    } else if (key == Qt::Key_Delete && focused && offersDelete()) {
        if (deleteRow_ == keyRow_) {
            commitDelete();
        } else {
            scrollToRow(keyRow_, ScrollPosition::None, false);
            showDelete(keyRow_);
        }
    } else if (key == Qt::Key_Escape && deleteRow_ >= 0) {
        hideDelete();
    } else if (key != Qt::Key_Backspace) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A table reached with Tab shows the focus on the row last chosen, or on the first in view.
void Table::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    chooseFocusedRow();
    placeFocusFrame();
}

void Table::chooseFocusedRow()
{
    if (keyRow_ < 0 && numberOfRows() > 0)
        keyRow_ = selected_ >= 0 ? selected_ : std::min(firstRowFrom(contentOffset()), numberOfRows() - 1);
}

void Table::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    placeFocusFrame();
}

void Table::setFocusedRow(int row)
{
    keyRow_ = row;
    placeFocusFrame();
}

void Table::placeFocusFrame()
{
    if (!focusFrame_)
        return;
    if (!hasFocus()) {
        focusFrame_->hide();
        return;
    }
    QRect frame(QPoint(0, 0), viewportSize());
    if (keyRow_ >= 0 && keyRow_ < numberOfRows()) {
        const QRectF row = rectForRow(keyRow_).translated(0.0, -contentOffset());
        frame = QRect(0, whole(row.y()), viewportSize().width(), whole(row.height()));
    }
    focusFrame_->setGeometry(frame);
    focusFrame_->show();
    focusFrame_->raise();
}

void Table::setHighlight(int row, bool on)
{
    if (TableRow* view = visibleRow(row))
        view->setHighlighted(on);
}

// A press starts a tap, a swipe to the left (offering delete) or a vertical drag (scrolling).
void Table::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressing_ = true;
    pressAt_ = event->position();
    pressOffset_ = static_cast<int>(contentOffset());
    dragging_ = false;
    // A press while the delete button shows only puts it away.
    swiped_ = deleteRow_ >= 0;
    // Comes after swiped_ has read deleteRow_, which this resets. With swiped_ set and no pressed
    // row, the rest of the gesture neither scrolls nor selects.
    hideDelete();
    pressedRow_ = swiped_ ? -1 : rowAtY(pressAt_.y() + contentOffset());
    setHighlight(pressedRow_, true);
    if (pressedRow_ >= 0)
        setFocusedRow(pressedRow_);
    event->accept();
}

void Table::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressing_)
        return;
    const QPointF moved = event->position() - pressAt_;
    // The gesture is decided once: later moves cannot turn a swipe into a drag or back. With a
    // pressed row that can be deleted, (-13, 4) is a swipe; (3, -9) is a drag, and equal distances
    // count as vertical.
    if (!dragging_ && !swiped_) {
        const bool horizontal = std::abs(moved.x()) > std::abs(moved.y());
        if (horizontal && moved.x() < -swipeDistance && pressedRow_ >= 0 && offersDelete()) {
            swiped_ = true;
            setHighlight(pressedRow_, pressedRow_ == selected_);
            showDelete(pressedRow_);
            placeFocusFrame();
        } else if (!horizontal && std::abs(moved.y()) > dragDistance) {
            dragging_ = true;
            setHighlight(pressedRow_, pressedRow_ == selected_);
        }
    }
    // Measured from the press, not the last move: pressed at offset 100 and moved up 30, the
    // target is 130.
    if (dragging_)
        setContentOffset(pressOffset_ - moved.y(), false);
    event->accept();
}

void Table::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressing_)
        return;
    pressing_ = false;
    // Press state is cleared before select(), whose delegate call may reload the table.
    const int row = pressedRow_;
    pressedRow_ = -1;
    const bool still = (event->position() - pressAt_).manhattanLength() <= tapDistance;
    // A straight move of 9 down is within the tap distance but has already become a drag, so it
    // selects nothing.
    const bool tap = still && !dragging_ && !swiped_ && row >= 0;
    if (tap)
        select(row);
    else
        setHighlight(row, row == selected_);
    event->accept();
}

} // namespace norvalis::ui
