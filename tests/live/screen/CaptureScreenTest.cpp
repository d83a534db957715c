// Taps on the record button: the session table and the stored measurements.
#include "frame/FrameBuilder.h"
#include "link/BluetoothConnect.h"
#include "live/SessionCellLabel.h"
#include "live/SessionTable.h"
#include "live/model/SessionTableLayout.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/Window.h"
#include "storage/ServiceDao.h"
#include "tests/live/model/Readings.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>

namespace norvalis::test {
namespace {

// Tags 1 to 6 are the columns in order: name, function, parameters, result, date and time,
// comments. The cast relies on each tagged view being a Label. A row that is not on screen has no
// view and gives an empty list, so check the size, or be sure the row is visible, before indexing.
std::vector<std::string> rowTexts(ui::Table& table, int row)
{
    std::vector<std::string> texts;
    ui::TableRow* view = table.visibleRow(row);
    if (!view)
        return texts;
    for (int tag = 1; tag <= 6; ++tag)
        texts.push_back(static_cast<ui::Label*>(view->viewWithTag(tag))->utf8Text());
    return texts;
}

// RCD Auto readings give the longest capture texts, and so the tallest rows.
std::vector<ReadingRecord> fullAutoSequence()
{
    std::vector<ReadingRecord> readings;
    // Thirteen readings match a full run: one opening frame and then two for each of six rows. The
    // values run from 11 to 23, so each is distinct.
    for (int i = 1; i <= 13; ++i)
        readings.push_back(rcdAutoReading(true, std::to_string(10 + i)));
    return readings;
}

using LiveScreenCapture = LiveScreenTest;

TEST_F(LiveScreenCapture, eachTapAddsARowAndAStoredMeasurement)
{
    MainViewController& s = load();
    show({insulationReading()});
    tapRecord();
    show({voltageReading()});
    tapRecord();

    ui::Table& table = *s.sessionTable()->view();
    ASSERT_EQ(table.numberOfRows(), 2);
    const auto first = rowTexts(table, 0);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], "S_1");
    EXPECT_EQ(first[1], "INSULATION");
    EXPECT_EQ(first[2], "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ");
    EXPECT_EQ(first[3], "25.3MΩ,512V");
    // The time depends on the clock, so only its length is checked here; further down the stored
    // text must equal the one shown.
    EXPECT_EQ(first[4].size(), 19u);
    // An empty comment is kept as a single blank, in the row and in the database alike.
    EXPECT_EQ(first[5], " ");
    EXPECT_EQ(rowTexts(table, 1)[0], "S_2");
    EXPECT_EQ(rowTexts(table, 1)[1], "VOLTAGE/PHASE,Voltage");
    // The button starts with the history picture and changes to the save picture once a capture
    // has been stored.
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_save.png");

    const std::vector<MeasureData> stored = storedUnsaved();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].dataName(), "S_1");
    EXPECT_EQ(stored[0].function(), "INSULATION");
    EXPECT_EQ(stored[0].parameters(), first[2]);
    EXPECT_EQ(stored[0].result(), first[3]);
    EXPECT_EQ(stored[0].dateTime(), first[4]);
    EXPECT_EQ(stored[0].comments(), " ");
    EXPECT_EQ(stored[0].recordId(), 0);
    EXPECT_EQ(stored[1].result(), "230V,50.0HZ,L-PE=231V,N-PE=2V,L-N=229V");
}

TEST_F(LiveScreenCapture, aCaptureKeepsTheFrameItCameFrom)
{
    MainViewController& s = load();
    FrameParts insulation;
    insulation.function = '2';
    insulation.settings = {2, 0, 1, 3, 0};
    insulation.values[0] = {253, FrameBuilder::status(false, 0, 1)};
    // The copy differs in its function alone, so the stored function name tells which of the two
    // frames was captured.
    FrameParts earth = insulation;
    earth.function = '1';
    const std::string first = FrameBuilder::buildText(insulation);
    const std::string second = FrameBuilder::buildText(earth);
    // This test feeds the link directly instead of calling show(), and a tap while the state is 0
    // is refused, so the state is set first.
    setLinkState("1");
    // Both frames arrive in one piece behind four characters that belong to neither. The capture
    // must keep exactly the text of the second frame, not the whole piece and not the first frame.
    s.blueConnect()->analyticalData("00ff" + first + second); // the second frame is the one shown
    tapRecord();

    const std::vector<MeasureData> stored = storedUnsaved();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].function(), "EARTH");
    const std::optional<CaptureFrame> frame = ServiceDao(documents.database()).findCaptureFrame(stored[0].dataId());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame, second);
    // The receipt time must have milliseconds and end in Z, so a local time without a zone mark
    // would not match.
    static const QRegularExpression utc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    EXPECT_TRUE(utc.match(QString::fromStdString(frame->receivedAt)).hasMatch()) << frame->receivedAt;
}

TEST_F(LiveScreenCapture, rowHeightsFollowTheLongerText)
{
    MainViewController& s = load();
    show({earthReading()});
    tapRecord();
    show(fullAutoSequence());
    tapRecord();
    ui::Table& table = *s.sessionTable()->view();
    ASSERT_EQ(table.numberOfRows(), 2);
    // A short reading gets a 20-high row; the full Auto result below must come out more than three
    // times as tall.
    EXPECT_EQ(table.heightOfRow(0), 20.0);
    const double tall = s.sessionTable()->getCellHeight(s.array()[1].parameters, s.array()[1].result);
    EXPECT_GT(tall, 60.0);
    EXPECT_EQ(table.heightOfRow(1), tall);
    ui::TableRow* row = table.visibleRow(1);
    ASSERT_NE(row, nullptr);
    // The label is shorter than its row by the height of the rules, rounded to whole pixels
    // because widget heights are integers.
    EXPECT_EQ(row->viewWithTag(4)->height(), static_cast<int>(std::lround(tall - SessionTableLayout::kRulesHeight)))
        << "the text lies between the row's rules";
}

// The pixels of text in `area` of a view drawn on transparency without its background: opaque
// and not the rules' grey.
int inkOf(QWidget& view, QRect area = QRect())
{
    // Drawn at twice the size for finer strokes. The area is given in view coordinates, so it has
    // to be doubled too before it can index pixels.
    QImage picture(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    // DrawChildren without the window background flag leaves the unpainted parts transparent,
    // which is what lets the alpha test below tell ink from background.
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The default QRect is empty and stands for the whole picture.
    const QRect pixels = area.isEmpty() ? picture.rect() : QRect(area.topLeft() * 2, area.size() * 2);
    const QRgb rule = ui::Colors::tableRule().rgb();
    int ink = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Faint edge pixels with alpha up to 128 are not counted. Forcing alpha to full before
            // comparing lets a partly transparent rule pixel still match the rule colour. The
            // comparison adds 1 or 0.
            ink += qAlpha(pixel) > 128 && (pixel | 0xff000000u) != rule;
        }
    return ink;
}

// RCD Auto rows are as tall as their Result text: every line of it is drawn whole, none under
// the row's rules. The same text in a label of the same width with room to spare draws the ink
// the row must show in its Result column.
TEST_F(LiveScreenCapture, rcdAutoRowsShowEveryLineOfTheirResultWhole)
{
    MainViewController& s = load();
    for (int capture = 0; capture < 3; ++capture) {
        show(fullAutoSequence());
        tapRecord();
    }
    ui::Table& table = *s.sessionTable()->view();
    ASSERT_EQ(table.numberOfRows(), 3);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // Three tall rows do not fit at once, and a row has a view only while visible. Scrolling
        // without animation puts the row in place before the next line asks for it.
        table.scrollToRow(index, ui::Table::ScrollPosition::Top, false);
        ui::TableRow* row = table.visibleRow(index);
        ASSERT_NE(row, nullptr);
        auto& result = *static_cast<ui::Label*>(row->viewWithTag(4));
        SessionCellLabel whole;
        whole.setText(result.text());
        // The same width makes the text wrap at the same places, while 600 leaves enough height
        // that no line is cut off.
        whole.resize(result.width(), 600);
        const int expected = inkOf(whole);
        // Guards the comparison below: two blank pictures would have equal ink and pass.
        ASSERT_GT(expected, 200);
        // Spans the full row height, not just the label, so the comparison covers the rule areas
        // too. The rules' own pixels are left out by their colour.
        const QRect column(result.x(), 0, result.width(), row->height());
        EXPECT_EQ(inkOf(*row, column), expected) << "row height " << row->height();
    }
}

TEST_F(LiveScreenCapture, scrollsToTheNewRowFromTheThirdOn)
{
    MainViewController& s = load();
    show(fullAutoSequence());
    ui::Table& table = *s.sessionTable()->view();
    const double viewport = table.viewport()->height();
    // Computed from the model's current texts, since nothing has been captured yet; the captured
    // rows will hold the same texts.
    const double tall = s.sessionTable()->getCellHeight(s.model().parameters().str(), s.model().results().str());
    ASSERT_GT(3 * tall, viewport) << "three rows must need scrolling";
    tapRecord();
    tapRecord();
    // Two captures leave the table at the top, even when the second row is not fully visible.
    EXPECT_EQ(table.contentOffset(), 0.0);
    tapRecord();
    ASSERT_EQ(table.numberOfRows(), 3);
    const QRectF last = table.rectForRow(2);
    EXPECT_GT(table.contentOffset(), 0.0);
    // The new row's bottom must meet the bottom of the viewport. With three rows of 100 in a
    // viewport of 250, the offset would be 50, and 300 - 50 gives 250. One pixel is allowed for
    // rounding.
    EXPECT_NEAR(last.bottom() - table.contentOffset(), viewport, 1.0);
}

TEST_F(LiveScreenCapture, clearTableEmptiesTheListOnly)
{
    MainViewController& s = load();
    show({earthReading()});
    tapRecord();
    tapRecord();
    // Clears the visible list and the array behind it, and numbering starts again at S_1. The two
    // stored measurements stay, so the capture after clearing makes three.
    NotificationCenter::defaultCenter().postNotificationName("NSClearTable");
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
    EXPECT_TRUE(s.array().empty());
    tapRecord();
    ASSERT_EQ(s.sessionTable()->view()->numberOfRows(), 1);
    EXPECT_EQ(rowTexts(*s.sessionTable()->view(), 0)[0], "S_1");
    EXPECT_EQ(storedUnsaved().size(), 3u);
}

TEST_F(LiveScreenCapture, nothingToCaptureBeforeADecodedReading)
{
    MainViewController& s = load();
    tapRecord();
    // The empty record comes last and replaces the earth reading, so the second tap shows that an
    // earlier good reading is not captured in its place. Both taps pass silently, without an
    // alert.
    show({earthReading(), ReadingRecord{}});
    tapRecord();
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
    EXPECT_EQ(ui::Alert::current(), nullptr);
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_history.png");
    EXPECT_TRUE(storedUnsaved().empty());
}

TEST_F(LiveScreenCapture, aReadingThatCannotBeStoredIsNotShownAsTaken)
{
    MainViewController& s = load();
    ServiceDao peer(documents.database());
    // A second connection installs the trigger in the same database, so the insert fails at once
    // with an error. That path differs from a lock, which the capture waits out.
    ASSERT_TRUE(peer.execSql("CREATE TRIGGER refuse BEFORE INSERT ON measurefrom "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    show({earthReading()});
    tapRecord();
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_history.png");
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    EXPECT_EQ(alert->message(), SessionTable::kNotSavedMessage);
    EXPECT_EQ(alert->buttonTitle(), "OK");
    alert->tapButton();
    // The alert does not have to be gone when tapButton returns, so the test lets events run until
    // it is.
    EXPECT_TRUE(waitUntil([] { return ui::Alert::current() == nullptr; }));

    ASSERT_TRUE(peer.execSql("DROP TRIGGER refuse"));
    tapRecord();
    ASSERT_EQ(s.sessionTable()->view()->numberOfRows(), 1);
    // A failed capture does not use up a name: the first one that is stored is still S_1.
    EXPECT_EQ(rowTexts(*s.sessionTable()->view(), 0)[0], "S_1");
    EXPECT_EQ(storedUnsaved().size(), 1u);
}

TEST_F(LiveScreenCapture, aTapWithNoTesterConnectedStoresNothing)
{
    MainViewController& s = load();
    show({insulationReading()});
    // The reading is shown before the link drops, so the refusal comes from the link state and not
    // from a lack of data.
    setLinkState("0");
    tapRecord();
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
    EXPECT_TRUE(storedUnsaved().empty());
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_history.png");
    ui::Alert* alert = ui::Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Tips");
    EXPECT_EQ(alert->message(), MainViewController::kNotConnectedMessage);
    // The labels keep the last reading's texts.
    EXPECT_EQ(s.label(DisplayLabel::D1Value)->text(), "25.3");
    alert->tapButton();
    EXPECT_TRUE(waitUntil([] { return ui::Alert::current() == nullptr; }));

    setLinkState("1");
    // No new reading is shown in between; the one still on the labels can be captured as soon as
    // the state is 1 again.
    tapRecord();
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 1);
    EXPECT_EQ(storedUnsaved().size(), 1u);
    EXPECT_EQ(ui::Alert::current(), nullptr);
}

TEST_F(LiveScreenCapture, rulesInsideARowAreGrey)
{
    MainViewController& s = load();
    show({earthReading()});
    tapRecord();
    ASSERT_EQ(s.sessionTable()->view()->numberOfRows(), 1);
    // The whole window is grabbed, so points inside the row are mapped from the table's viewport
    // to the window. They then serve directly as picture pixels, which needs a device pixel ratio
    // of 1.
    ui::Window& window = ui::Window::instance();
    const QImage picture = window.grab().toImage();
    const QColor grey = ui::Colors::tableRule();
    ui::Table& table = *s.sessionTable()->view();
    // A vertical rule between two columns, the top rule and the bottom rule of the row.
    for (const QPoint inRow : {QPoint(50, 10), QPoint(218, 5), QPoint(10, 0), QPoint(300, 19)}) {
        const QPoint at = table.viewport()->mapTo(&window, inRow);
        EXPECT_EQ(picture.pixelColor(at), grey) << inRow.x() << "," << inRow.y();
    }
}

TEST_F(LiveScreenCapture, aCaptureThatMeetsALockAppearsOnceStoredAndTheScreenGoesOnMeanwhile)
{
    MainViewController& s = load();
    ServiceDao other(documents.database());
    // An exclusive transaction on another connection keeps the captures from being written until
    // it ends.
    ASSERT_TRUE(other.execSql("BEGIN EXCLUSIVE"));
    show({earthReading()});
    const auto start = std::chrono::steady_clock::now();
    tapRecord();
    show({voltageReading()});
    tapRecord();
    // Both taps have to return without waiting for the lock, otherwise the screen would freeze for
    // as long as it is held.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Lets pending events run, so the checks below also cover work a tap has put off: still no row
    // and no alert, only a capture waiting.
    processPending();
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
    EXPECT_EQ(ui::Alert::current(), nullptr);
    EXPECT_TRUE(s.sessionTable()->capture().waiting());

    ASSERT_TRUE(other.execSql("COMMIT"));
    ASSERT_TRUE(waitUntil([&] { return s.sessionTable()->view()->numberOfRows() == 2; }));
    EXPECT_EQ(rowTexts(*s.sessionTable()->view(), 0)[0], "S_1");
    // The captures appear in the order of the taps, the second with the voltage reading that was
    // on display when it was tapped.
    EXPECT_EQ(rowTexts(*s.sessionTable()->view(), 1)[1], "VOLTAGE/PHASE,Voltage");
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_save.png");
    EXPECT_EQ(storedUnsaved().size(), 2u);
}

TEST_F(LiveScreenCapture, aLockHeldPastTheWaitIsTheNotSavedAlert)
{
    MainViewController& s = load();
    // Shortens the wait so the test reaches its end quickly.
    s.sessionTable()->capture().setLockWait(std::chrono::milliseconds(200));
    ServiceDao other(documents.database());
    ASSERT_TRUE(other.execSql("BEGIN EXCLUSIVE"));
    show({earthReading()});
    tapRecord();
    ASSERT_TRUE(waitUntil([] { return ui::Alert::current() != nullptr; }));
    EXPECT_EQ(ui::Alert::current()->message(), SessionTable::kNotSavedMessage);
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
    EXPECT_FALSE(s.sessionTable()->capture().waiting());
    // The lock is released before reading back, since the exclusive transaction would block that
    // read as well. An empty result then shows that the capture given up was not written.
    ASSERT_TRUE(other.execSql("COMMIT"));
    EXPECT_TRUE(storedUnsaved().empty());
}

} // namespace
} // namespace norvalis::test
