#include "UiTestSupport.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "platform/ui/TableEditing.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWheelEvent>
#include <QTest>

#include <numeric>
#include <vector>

namespace norvalis::ui::test {
namespace {

// Row positions are expected from the table's own top, not the screen's: a row scrolled to the top
// has y 0, not 100.
constexpr int tableTop = 100;
constexpr int tableHeight = 200;

// Rows "<prefix> <n>" in a tag-1 label; heights from the list. Optionally reuses rows.
class Rows : public TableDataSource, public TableDelegate {
public:
    // The count comes from the heights alone, so names must be kept at the same length or rowAt
    // reads past its end.
    int numberOfRows(Table&) override { return static_cast<int>(heights.size()); }
    TableRow* rowAt(Table& table, int row) override
    {
        // Counts every request, whether the row is reused or new, while `made` counts only rows
        // constructed here; the gap between the two shows reuse.
        ++asked;
        TableRow* view = reuse ? table.dequeueReusableRow("Cell") : nullptr;
        if (!view) {
            ++made;
            view = new TableRow("Cell");
            view->setSelectionStyle(TableRow::SelectionStyle::None);
            auto* label = new Label(view);
            View::setTag(*label, 1);
            View::setFrame(*label, 0, 0, 320, 20);
        }
        // Set on both paths, because a reused row still carries the text of the row it showed
        // before. The label is found by its tag and cast unchecked, so a row with this identifier
        // must have a label under tag 1.
        static_cast<Label*>(view->viewWithTag(1))->setText(names.at(row));
        return view;
    }
    float heightForRow(Table&, int row) override { return heights.at(row); }
    void didSelectRow(Table&, int row) override { selected.push_back(row); }

    // Replaces both lists together but leaves the counters and the recorded selections as they
    // are, so a test that refills must compare with an earlier count.
    void fill(int count, const QString& prefix)
    {
        heights.clear();
        names.clear();
        for (int row = 0; row < count; ++row) {
            // Even rows are 20 high and odd rows 35, so a pair takes 55 and row 10 starts at 5 *
            // 55 = 275.
            heights.push_back(row % 2 ? 35.0f : 20.0f);
            names.push_back(prefix + " " + QString::number(row));
        }
    }

    std::vector<float> heights;
    QStringList names;
    std::vector<int> selected;
    bool reuse = false;
    int asked = 0;
    int made = 0;
};

// The same rows, answering the delete commit: it drops the row and tells the table.
class DeletableRows : public Rows, public TableEditing {
public:
    void commitDelete(Table& table, int row) override
    {
        deleted.push_back(row);
        // The row leaves both lists before the table is told, so a count, height or text asked for
        // during deleteRow already matches the shorter list.
        heights.erase(heights.begin() + row);
        names.removeAt(row);
        table.deleteRow(row);
    }
    std::vector<int> deleted;
};

class TableTest : public UiTest {
protected:
    Table& shownTable(Rows& rows)
    {
        auto* screen = new Screen;
        Window::instance().setRootScreen(screen);
        auto* table = new Table(screen);
        View::setFrame(*table, 0, tableTop, 320, tableHeight);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        // Source and delegate are both set by now, since the load needs the row count and texts
        // from one and the heights from the other.
        table->reloadData();
        showWindow();
        return *table;
    }

    static QString textOf(Table& table, int row)
    {
        TableRow* view = table.visibleRow(row);
        // A row that is not in view gives a null string, so a comparison with its text fails
        // instead of following a null pointer.
        return view ? static_cast<Label*>(view->viewWithTag(1))->text() : QString();
    }

    // A point in the middle of a row as the table's viewport shows it now.
    static QPoint middleOf(Table& table, int row)
    {
        const QRectF rect = table.rectForRow(row);
        // The row's rectangle is in content coordinates, so the scroll offset is taken off. Row 2
        // unscrolled spans 55 to 75 and gives (160, 65).
        return QPoint(160, static_cast<int>(rect.center().y() - table.contentOffset()));
    }

    static void drag(Table& table, QPoint from, QPoint to)
    {
        press(*table.viewport(), from);
        // Going from y 180 to y 40 makes steps of -35: 145, 110, 75, 40. The division rounds to
        // whole points, so for a distance not divisible by 4 the last move can miss `to` slightly;
        // the release is still sent there.
        const QPoint step = (to - from) / 4;
        for (int i = 1; i <= 4; ++i)
            move(*table.viewport(), from + step * i);
        release(*table.viewport(), to);
    }

    static void swipeLeft(Table& table, int row)
    {
        drag(table, middleOf(table, row), middleOf(table, row) - QPoint(120, 0));
    }
};

TEST_F(TableTest, AsksHeightsForAllRowsAndBuildsOnlyTheRowsInView)
{
    Rows rows;
    rows.fill(300, "row");
    Table& table = shownTable(rows);
    EXPECT_EQ(table.numberOfRows(), 300);
    EXPECT_EQ(table.heightOfRow(0), 20.0);
    EXPECT_EQ(table.heightOfRow(1), 35.0);
    EXPECT_EQ(table.contentHeight(), std::accumulate(rows.heights.begin(), rows.heights.end(), 0.0));
    // 200 points show rows 0..7 (20 + 35 per pair): eight rows asked, not three hundred.
    EXPECT_EQ(rows.asked, 8);
    EXPECT_EQ(textOf(table, 3), "row 3");
    // Rows 0 to 2 take 20 + 35 + 20 = 75 points above it.
    EXPECT_EQ(table.visibleRow(3)->geometry(), QRect(0, 75, 320, 35));
    EXPECT_EQ(table.visibleRow(8), nullptr);
}

TEST_F(TableTest, ReloadAsksForEverythingAgain)
{
    Rows rows;
    rows.fill(300, "row");
    Table& table = shownTable(rows);
    rows.fill(3, "new");
    rows.heights[2] = 50.0f;
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 3);
    // 20 + 35 + 50, with the changed height of the last row.
    EXPECT_EQ(table.contentHeight(), 105.0);
    EXPECT_EQ(textOf(table, 0), "new 0");
    EXPECT_EQ(textOf(table, 2), "new 2");
    EXPECT_EQ(table.visibleRow(2)->height(), 50);

    rows.fill(0, "none");
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 0);
    EXPECT_EQ(table.visibleRow(0), nullptr);
}

TEST_F(TableTest, AppendingAsksOnlyForTheNewRows)
{
    Rows rows;
    rows.fill(2, "row");
    Table& table = shownTable(rows);
    // Kept to compare identity later: an equal text could also come from a rebuilt row.
    TableRow* first = table.visibleRow(0);
    const int asked = rows.asked;
    rows.heights.push_back(50.0f);
    rows.names.push_back("row 2");
    table.appendRows();
    EXPECT_EQ(table.numberOfRows(), 3);
    EXPECT_EQ(table.contentHeight(), 105.0);
    // The rows in view stay as they were; only the new one was asked for.
    EXPECT_EQ(table.visibleRow(0), first);
    EXPECT_EQ(rows.asked, asked + 1);
    EXPECT_EQ(textOf(table, 2), "row 2");
    EXPECT_EQ(table.visibleRow(2)->geometry(), QRect(0, 55, 320, 50));

    // Fewer rows than before: everything is asked again.
    rows.fill(1, "new");
    table.appendRows();
    EXPECT_EQ(table.numberOfRows(), 1);
    EXPECT_EQ(textOf(table, 0), "new 0");
}

TEST_F(TableTest, ScrollsARowToTheBottomOrTop)
{
    Rows rows;
    rows.fill(300, "row");
    Table& table = shownTable(rows);

    table.scrollToRow(299, Table::ScrollPosition::Bottom, false);
    EXPECT_EQ(table.contentOffset(), table.contentHeight() - tableHeight);
    ASSERT_NE(table.visibleRow(299), nullptr);
    // QRect::bottom() is the last row of pixels inside, one less than top plus height, hence the
    // 1.
    EXPECT_EQ(table.visibleRow(299)->geometry().bottom() + 1, tableHeight);
    EXPECT_EQ(textOf(table, 299), "row 299");
    EXPECT_EQ(table.visibleRow(0), nullptr);

    table.scrollToRow(10, Table::ScrollPosition::Top, false);
    EXPECT_EQ(table.contentOffset(), table.rectForRow(10).top());
    EXPECT_EQ(table.visibleRow(10)->geometry().top(), 0);

    // A row that fits at the bottom of a short table cannot scroll past the top.
    table.scrollToRow(1, Table::ScrollPosition::Bottom, false);
    // Row 1 ends at 55, and 55 - 200 would be an offset of -145; it is held at 0.
    EXPECT_EQ(table.contentOffset(), 0.0);

    table.scrollToRow(300, Table::ScrollPosition::Bottom, false);
    // Row 300 is one past the last. Exactly one line also shows that the valid scrolls above
    // logged nothing.
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(TableTest, RowsGoingOutOfViewAreReusedByIdentifier)
{
    Rows rows;
    rows.reuse = true;
    rows.fill(300, "row");
    Table& table = shownTable(rows);
    for (int row = 0; row < 300; row += 7)
        table.scrollToRow(row, Table::ScrollPosition::Top, false);
    // Guards the next check: few rows made proves reuse only if many were asked for.
    EXPECT_GT(rows.asked, 250);
    EXPECT_LE(rows.made, 20);
    table.scrollToRow(150, Table::ScrollPosition::Top, false);
    EXPECT_EQ(textOf(table, 150), "row 150");
}

TEST_F(TableTest, TapSelectsAndDragScrolls)
{
    Rows rows;
    rows.fill(300, "row");
    Table& table = shownTable(rows);
    click(*table.viewport(), middleOf(table, 2));
    EXPECT_EQ(rows.selected, std::vector<int>{2});
    EXPECT_EQ(table.selectedRow(), 2);

    drag(table, {160, 180}, {160, 40});
    // The finger moved 140 points up from offset 0, and the content follows by the whole distance.
    EXPECT_EQ(table.contentOffset(), 140.0);
    EXPECT_EQ(rows.selected, std::vector<int>{2});

    // The wheel scrolls too, though no scroll bar shows.
    QWheelEvent wheel(QPointF(160, 100), table.viewport()->mapToGlobal(QPointF(160, 100)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // Sent synchronously, so the offset can be read at once. The event has no pixel delta, only an
    // angle delta of -120, one wheel notch down.
    QCoreApplication::sendEvent(table.viewport(), &wheel);
    EXPECT_GT(table.contentOffset(), 140.0);
}

TEST_F(TableTest, SwipeToDeleteOnlyWhenTheDeleteCommitIsAnswered)
{
    Rows plain;
    plain.fill(10, "row");
    Table& table = shownTable(plain);
    EXPECT_FALSE(table.offersDelete());
    swipeLeft(table, 1);
    EXPECT_EQ(table.rowShowingDelete(), -1);
    EXPECT_TRUE(table.deleteButton()->isHidden());
    EXPECT_TRUE(plain.selected.empty());
}

TEST_F(TableTest, SwipeShowsDeleteAndTheTapCommitsIt)
{
    DeletableRows rows;
    rows.fill(10, "row");
    Table& table = shownTable(rows);
    ASSERT_TRUE(table.offersDelete());

    swipeLeft(table, 1);
    ASSERT_EQ(table.rowShowingDelete(), 1);
    QPushButton* button = table.deleteButton();
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), "Delete");
    EXPECT_EQ(button->geometry().top(), table.visibleRow(1)->geometry().top());
    EXPECT_TRUE(rows.selected.empty());

    click(*button, button->rect().center());
    EXPECT_EQ(rows.deleted, std::vector<int>{1});
    EXPECT_EQ(table.numberOfRows(), 9);
    // The old row 2 has moved up into the place of the deleted one.
    EXPECT_EQ(textOf(table, 1), "row 2");
    EXPECT_EQ(table.rowShowingDelete(), -1);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(TableTest, ATapElsewherePutsTheDeleteButtonAway)
{
    DeletableRows rows;
    rows.fill(10, "row");
    Table& table = shownTable(rows);
    swipeLeft(table, 0);
    ASSERT_EQ(table.rowShowingDelete(), 0);
    click(*table.viewport(), middleOf(table, 3));
    EXPECT_EQ(table.rowShowingDelete(), -1);
    EXPECT_TRUE(rows.deleted.empty());
    // The tap on row 3 is used up by putting the button away and does not select the row.
    EXPECT_TRUE(rows.selected.empty());
}

} // namespace
} // namespace norvalis::ui::test
