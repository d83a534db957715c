#pragma once

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class QPushButton;
class QScrollBar;

namespace norvalis::ui {

class TableDataSource;
class TableDelegate;
class TableEditing;
class TableRow;

// A plain table of one section. Rows are made only as they come into view and are reused by
// identifier; heights are asked for every row on reloadData(). Rows span the table's width.
// Transparent, without frame, scroll bars or separator lines; scrolls with the wheel or by
// dragging. A tap on a row selects it (delegate didSelectRow); swipe-to-delete see TableEditing.
// Tab reaches it; the row with the keyboard focus is drawn with a focus frame (the whole table
// while it has no rows), the arrow keys move it and Enter chooses that row.
class Table : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };

    explicit Table(QWidget* parent = nullptr);
    ~Table() override;

    void setDataSource(TableDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableDelegate* delegate) { delegate_ = delegate; }
    TableDelegate* delegate() const { return delegate_; }
    // Height of rows when the delegate does not give one (default 44).
    void setRowHeight(float height) { rowHeight_ = height; }
    float rowHeight() const { return rowHeight_; }

    // Asks the data source and the delegate again for everything.
    void reloadData();
    // The data source has added rows at its end (and changed no other): asks for their heights
    // alone; the rows in view stay as they are. Ends a swipe and the selection as reloadData().
    void appendRows();
    // Row count as last asked.
    int numberOfRows() const { return static_cast<int>(heights_.size()); }
    double heightOfRow(int row) const;
    // The frame of a row in content coordinates (y from the top of the first row).
    QRectF rectForRow(int row) const;
    double contentHeight() const;

    // A row of that identifier that went out of view, or nullptr.
    TableRow* dequeueReusableRow(const QString& identifier);
    // The row view shown for `row`, or nullptr when that row is not in view.
    TableRow* visibleRow(int row) const;

    void scrollToRow(int row, ScrollPosition position, bool animated);
    double contentOffset() const;
    void setContentOffset(double y, bool animated);

    // Removes a row the data source has already dropped from its data.
    void deleteRow(int row);

    int selectedRow() const { return selected_; }
    void deselectRow(int row, bool animated);

    // A view drawn behind the rows, filling the table (owned by the table).
    void setBackgroundView(QWidget* view);

    // A thin scroll bar over the right edge of the rows, shown while the rows are taller than
    // the table; it takes no width from them and can be dragged. Off by default.
    void setShowsScrollIndicator(bool shown);
    QScrollBar* scrollIndicator() const { return indicator_; }

    // Swipe-to-delete: whether it is offered, and the row whose "Delete" button shows (-1 none).
    bool offersDelete() const;
    int rowShowingDelete() const { return deleteRow_; }
    QPushButton* deleteButton() const { return deleteButton_; }

    // The row with the keyboard focus (-1 none): the last row moved to with the keys or tapped.
    int focusedRow() const { return keyRow_; }
    // The focus frame, shown while the table has the focus.
    QWidget* focusFrame() const { return focusFrame_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Keyboard: Up and Down move the focused row (scrolling it into view), Enter, Return or
    // Space select it as a tap does. Where rows can be deleted, Delete never deletes at once:
    // it shows the focused row's "Delete" button, as a swipe does, and a second Delete (or a
    // click on the button) deletes; Escape, Up or Down put the button away. Backspace does
    // nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TableEditing* editing() const;
    QSize viewportSize() const;
    int rowAtY(double contentY) const;
    int firstRowFrom(double contentY) const;
    void addRowsUpTo(int count);
    void updateScrollRange();
    void placeIndicator();
    void layoutRows();
    void recycle(int row);
    void recycleAll();
    void placeRow(int row, TableRow& view);
    void showDelete(int row);
    void hideDelete();
    void commitDelete();
    void select(int row);
    void setHighlight(int row, bool on);
    void setFocusedRow(int row);
    void chooseFocusedRow();
    void placeFocusFrame();

    TableDataSource* dataSource_ = nullptr;
    TableDelegate* delegate_ = nullptr;
    float rowHeight_ = 44.0f;
    std::vector<double> heights_;
    std::vector<double> tops_;
    std::map<int, QPointer<TableRow>> visible_;
    std::multimap<QString, QPointer<TableRow>> reusable_;
    QWidget* backgroundView_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QScrollBar* indicator_ = nullptr;
    QWidget* focusFrame_ = nullptr;
    int deleteRow_ = -1;
    int selected_ = -1;
    int keyRow_ = -1;
    int pressedRow_ = -1;
    QPointF pressAt_;
    int pressOffset_ = 0;
    bool pressing_ = false;
    bool dragging_ = false;
    bool swiped_ = false;
    bool laying_ = false;
};

} // namespace norvalis::ui
