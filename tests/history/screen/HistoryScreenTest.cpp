/*
 * Gives the history screen tests their shared steps: storing a record, sending mouse events to
 * table rows, and reading back what the screen and the database hold. Records are stored through
 * the DAO and the save transaction, while snapshot() reads the tables over a separate connection.
 * Row helpers work on the table's viewport and reach only rows in view. A test that makes the
 * database read-only leaves a flag, by which TearDown undoes it.
 */
#include "tests/history/screen/HistoryScreenTest.h"

#include "history/model/SaveForm.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/Window.h"
#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"
#include "tests/storage/PeerConnection.h"
#include "tests/storage/ReadOnlyFile.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>

namespace norvalis::test {

// The write permission returns before the base class tears down, while documents still names the
// same database.
void HistoryScreenTest::TearDown()
{
    if (readOnly_)
        setReadOnly(documents.database(), false);
    LiveScreenTest::TearDown();
}

ui::Screen* HistoryScreenTest::top()
{
    return ui::Window::instance().topScreen();
}

// Reads the saved file back, so a bad image on disk fails too. Sampling each fourth pixel both
// ways looks at about one in sixteen, and more than 20 distinct colours must appear.
void HistoryScreenTest::screenshot(const char* name)
{
    const QString folder = QStringLiteral(NORVALIS_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    ASSERT_TRUE(ui::Window::instance().grab().save(path)) << path.toStdString();
    const QImage back(path);
    EXPECT_EQ(back.size(), ui::Window::instance().size());
    QSet<QRgb> colours;
    for (int y = 0; y < back.height(); y += 4)
        for (int x = 0; x < back.width(); x += 4)
            colours.insert(back.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << name << " looks blank";
}

void HistoryScreenTest::tapRow(ui::Table& table, int row)
{
    const QRect frame = table.visibleRow(row)->geometry();
    ui::test::click(*table.viewport(), frame.center());
}

// Moves 120 pixels left in four steps of 30, so the table sees a gradual drag between press and
// release. The row must be in view.
void HistoryScreenTest::swipeRow(ui::Table& table, int row)
{
    const QPoint from = table.visibleRow(row)->geometry().center();
    const QPoint to = from - QPoint(120, 0);
    ui::test::press(*table.viewport(), from);
    for (int i = 1; i <= 4; ++i)
        ui::test::move(*table.viewport(), from + (to - from) * i / 4);
    ui::test::release(*table.viewport(), to);
}

// The two placeholders let a failed comparison tell a row out of view from a row without a label
// under that tag.
std::string HistoryScreenTest::rowText(ui::Table& table, int row, int tag)
{
    ui::TableRow* view = table.visibleRow(row);
    if (!view)
        return "<row not in view>";
    auto* label = qobject_cast<ui::Label*>(view->viewWithTag(tag));
    return label ? label->utf8Text() : "<no label>";
}

// Joins the rows of both tables into one string, so a test can compare before and after. The "r"
// prefix marks rows of recordfrom.
std::string HistoryScreenTest::snapshot() const
{
    PeerConnection peer(documents.database());
    return peer.scalar("SELECT group_concat(row, '|') FROM (SELECT dataId || ',' || recordId || ',' || recordName AS row "
                       "FROM measurefrom UNION ALL SELECT 'r' || dataId || ',' || projectname || ',' || samples "
                       "FROM recordfrom)");
}

// The readings are added first, then fetched with findMeasureForm(false) and handed to saveRecord
// together with the record. Results run 1.35Ω, 2.35Ω and so on, which tells rows apart.
std::int64_t HistoryScreenTest::storeRecord(const std::string& projectName, int count, const std::string& startTime)
{
    ServiceDao dao(documents.database());
    for (int i = 1; i <= count; ++i) {
        MeasureData measure;
        measure.setDataName("S_" + std::to_string(i));
        measure.setFunction("LOOP");
        measure.setParameters("L-N");
        measure.setResult(std::to_string(i) + ".35Ω");
        measure.setDateTime(startTime);
        measure.setComments(" ");
        dao.addMeasureForm(measure);
    }
    SaveForm::Fields fields;
    fields.projectName = projectName;
    fields.company = "Tarsel";
    return RecordTransactions::saveRecord(dao, SaveForm::record(fields, startTime, count), dao.findMeasureForm(false));
}

// Remembers whether the change took effect, so TearDown only reverses one that did.
bool HistoryScreenTest::makeDatabaseReadOnly()
{
    readOnly_ = setReadOnly(documents.database(), true);
    return readOnly_;
}

} // namespace norvalis::test
