// The verdict badge of the live reading and the marks of failed RCD Auto rows, from frames
// that arrive through the link.
#include "link/BluetoothConnect.h"
#include "frame/FrameBuilder.h"
#include "live/SessionTable.h"
#include "live/VerdictBadge.h"
#include "platform/ui/CellEditor.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/Window.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

namespace norvalis::test {
namespace {

// A voltage frame whose main value is given in tenths of a volt: 2161 reads as 216.1 V. The mode
// picks the limit: 0 is judged as L-PE, 1 is N-PE and has none.
FrameParts voltage(std::uint8_t mode, std::uint16_t tenths)
{
    FrameParts parts;
    parts.function = '4';
    parts.settings[0] = mode;
    parts.values[0] = {tenths, FrameBuilder::status(false, 1, 1)};
    parts.values[1] = {500, FrameBuilder::status(false, 0, 1)};
    return parts;
}

// An RCD Auto reading at 30 mA, AC G, flagged as the tester flags the running sequence.
FrameParts autoStep(unsigned step, std::uint16_t ms, bool bound = false)
{
    FrameParts parts;
    parts.function = '6';
    parts.settings[4] = 1;
    parts.testState = 0x02;
    // The step takes the low bits of the status and `bound` the top one, so step 1 with a bound
    // gives 0x81. A step must stay below 32 to keep clear of the bits that autoWaiting sets.
    parts.values[0] = {ms, static_cast<std::uint8_t>((bound ? 0x80 : 0) | step)};
    return parts;
}

FrameParts autoWaiting(unsigned step)
{
    FrameParts parts = autoStep(step, 0);
    parts.values[0].status |= 2 << 5; // no reading yet
    return parts;
}

using LiveScreenVerdict = LiveScreenTest;

TEST_F(LiveScreenVerdict, badgeShowsPassOrFailWithTheRuleAndNothingWithoutALimit)
{
    MainViewController& s = load();
    VerdictBadge& badge = *s.verdictBadge();
    EXPECT_TRUE(badge.isHidden()) << "no reading yet";

    // 216.1 V lies one tenth under the lower limit, 230 V less 6 % = 216.2 V, so this is the
    // nearest value that fails.
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2161)));
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.utf8Text(), "FAIL");
    EXPECT_EQ(badge.toolTip().toStdString(), "U L-PE 230 V +10 % / −6 %: 216.1 V (limit 216.2–253.0 V)");
    EXPECT_EQ(badge.accessibleDescription(), badge.toolTip());

    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(2, 2300)));
    EXPECT_EQ(badge.utf8Text(), "PASS");
    EXPECT_FALSE(badge.isHidden());

    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(1, 2300)));
    EXPECT_TRUE(badge.isHidden()) << "N-PE has no limit";
    EXPECT_TRUE(badge.toolTip().isEmpty());

    // The badge is brought back first; after the N-PE reading it was already hidden, and the check
    // that follows would prove nothing.
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2300)));
    EXPECT_FALSE(badge.isHidden());
    s.viewStatus(0);
    EXPECT_TRUE(badge.isHidden()) << "the tester went away";
}

// An open tooltip follows the reading: it named the reading it opened with.
TEST_F(LiveScreenVerdict, anOpenTooltipFollowsTheReadingShown)
{
    MainViewController& s = load();
    VerdictBadge& badge = *s.verdictBadge();
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2251)));
    ASSERT_FALSE(badge.isHidden());
    // The pointer has to rest on the badge before the tooltip opens, so the test waits until Qt
    // reports it there.
    ui::test::move(badge, badge.rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge.underMouse(); }, 2000));
    // Opened directly instead of waiting for Qt's hover delay. From here on the pointer stays
    // still, so a changed text can only come from the new reading.
    QToolTip::showText(badge.mapToGlobal(badge.rect().center()), badge.toolTip(), &badge);
    ASSERT_TRUE(QToolTip::text().contains("225.1"));
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2252)));
    EXPECT_TRUE(QToolTip::text().contains("225.2")) << QToolTip::text().toStdString();
    EXPECT_EQ(badge.accessibleDescription(), QToolTip::text());
    // Qt hides a tooltip after a short delay, hence the wait instead of an immediate check.
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(1, 2252)));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "no limit: nothing to tell";
}

TEST_F(LiveScreenVerdict, badgeCoversNothingOfTheLayout)
{
    MainViewController& s = load();
    const QRect badge = s.verdictBadge()->geometry();
    for (QWidget* child : s.findChildren<QWidget*>()) {
        // Only visible direct children of the screen count: their geometry is in the same
        // coordinates as the badge's, while a deeper widget's would be relative to its own parent.
        if (child == s.verdictBadge() || child->parentWidget() != &s || !child->isVisible())
            continue;
        // A widget whose frame holds the whole badge is taken as a backdrop; one that overlaps it
        // only in part is a collision.
        const bool background = child->geometry().contains(badge);
        EXPECT_TRUE(background || !child->geometry().intersects(badge))
            << child->metaObject()->className() << " " << child->objectName().toStdString() << " at "
            << child->geometry().x() << "," << child->geometry().y();
    }
    // The loop above skips hidden widgets, so the trip time labels are checked by frame here,
    // whether or not they show at the moment.
    for (int row = 1; row <= 6; ++row)
        EXPECT_FALSE(s.label(rcdValueLabel(row))->geometry().intersects(badge)) << "RCD row " << row;
}

TEST_F(LiveScreenVerdict, rcdAutoRowsThatFailedAreMarked)
{
    MainViewController& s = load();
    // Steps ×½ 0°, ×½ 180°, ×1 0°, ×1 180°, ×5 0°, ×5 180°; the ×5 0° step takes 41 ms.
    const unsigned codes[6] = {0, 1, 2, 3, 6, 7};
    // Entry i belongs to table row i + 1, so the 41 ms at index 4 lands in row 5, one millisecond
    // over the ×5 limit of 40 ms. The two ×½ steps are sent with the bound flag.
    const std::uint16_t times[6] = {300, 300, 28, 31, 41, 14};
    std::string stream = FrameBuilder::buildText(autoWaiting(0)); // the sequence starts: table cleared
    for (int i = 0; i < 6; ++i) {
        stream += FrameBuilder::buildText(autoWaiting(codes[i]));
        stream += FrameBuilder::buildText(autoStep(codes[i], times[i], i < 2));
    }
    // All thirteen frames, the opening one and two for each step, arrive in a single call, so the
    // link also has to split them.
    s.blueConnect()->analyticalData(stream);

    EXPECT_EQ(s.label(rcdValueLabel(5))->utf8Text(), "41");
    // The last frame, ×5 180° at 14 ms, is not the one that failed: the badge judges the sequence
    // as a whole, and its tooltip below counts 5 good steps of 6 and names the failed one.
    EXPECT_EQ(s.verdictBadge()->utf8Text(), "FAIL");
    EXPECT_FALSE(s.verdictBadge()->isHidden());
    for (int row = 1; row <= 6; ++row) {
        ui::Label& tripTime = *s.label(rcdValueLabel(row));
        // Both checks compare with `row == 5`, so they fail if row 5 is unmarked and equally if
        // another row is marked.
        EXPECT_EQ(tripTime.textColor() != QColor(Qt::white), row == 5) << "row " << row;
        EXPECT_EQ(tripTime.toolTip().isEmpty(), row != 5) << "row " << row;
    }
    EXPECT_EQ(s.label(rcdValueLabel(5))->toolTip().toStdString(), "RCD ×5 ≤ 40 ms: 41 ms (limit ≤ 40 ms); 0°");
    EXPECT_EQ(s.verdictBadge()->toolTip().toStdString(),
              "RCD Auto: all six steps pass: 5 steps (limit 6 steps) | failed RCD ×5 ≤ 40 ms: 41 ms (limit ≤ 40 ms); 0°");
}

// The cast is unchecked: the row must be on view and the tag must be that of a label. The test
// below uses tag 4 for Result and 6 for Comments.
ui::Label& cell(MainViewController& s, int row, int tag)
{
    return *static_cast<ui::Label*>(s.sessionTable()->view()->visibleRow(row)->viewWithTag(tag));
}

// Each captured row's Result cell is tinted by the verdict stored with it; its Comments cell
// takes a comment, stored with the measurement.
TEST_F(LiveScreenVerdict, capturedRowsAreTintedAndTheirCommentsEdited)
{
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVALIS_BINARY_DIR "/screenshots")));
    MainViewController& s = load();
    setLinkState("1");
    // The order fixes the rows used below: row 0 fails, row 1 passes and row 2 has no limit.
    for (const FrameParts& reading : {voltage(0, 2161), voltage(2, 2300), voltage(1, 2300)}) {
        s.blueConnect()->analyticalData(FrameBuilder::buildText(reading));
        tapRecord();
    }
    ASSERT_EQ(s.sessionTable()->view()->numberOfRows(), 3);
    ui::Label& failed = cell(s, 0, 4);
    EXPECT_EQ(failed.toolTip().toStdString(), "FAIL: U L-PE 230 V +10 % / −6 %: 216.1 V (limit 216.2–253.0 V)");
    EXPECT_EQ(failed.accessibleDescription(), failed.toolTip());
    EXPECT_TRUE(failed.autoFillBackground());
    EXPECT_EQ(failed.palette().color(QPalette::Window), ui::VerdictTint::fail());
    // Row 2 carries no tint, so its text colour serves as the reference for an unchanged one.
    EXPECT_EQ(failed.textColor(), cell(s, 2, 4).textColor()) << "the text as it was";
    EXPECT_EQ(cell(s, 1, 4).toolTip().left(6), QStringLiteral("PASS: "));
    EXPECT_EQ(cell(s, 1, 4).palette().color(QPalette::Window), ui::VerdictTint::pass());
    EXPECT_FALSE(cell(s, 2, 4).autoFillBackground()) << "no limit, no tint";
    EXPECT_TRUE(cell(s, 2, 4).toolTip().isEmpty());

    // A double-click opens the editor over the cell; Enter keeps the text.
    ui::Label& comments = cell(s, 1, 6);
    QTest::mouseDClick(&comments, Qt::LeftButton, {}, comments.rect().center());
    QLineEdit* editor = s.sessionTable()->commentEditor()->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->text().isEmpty()) << "a capture never commented opens empty";
    EXPECT_GT(ui::test::focusFramePixels(*editor), 50) << "the editor shows it has the keyboard";
    QTest::keyClicks(editor, QStringLiteral("Main earth terminal"));
    ui::Window::instance().grab().save(QStringLiteral(NORVALIS_BINARY_DIR "/screenshots/live-comment-editing.png"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(s.sessionTable()->commentEditor()->editor(), nullptr);
    // The cell is looked up again to read what the table shows after the edit; the next line
    // checks that the stored measurement took the comment too.
    EXPECT_EQ(cell(s, 1, 6).utf8Text(), "Main earth terminal");
    EXPECT_EQ(storedUnsaved().at(1).comments(), "Main earth terminal");

    // From the keyboard: Up to the first row, Enter opens, Escape drops what was typed.
    ui::Window& window = ui::Window::instance();
    // Keys sent to the window handle go to whichever widget has the focus, which needs an active
    // window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    s.sessionTable()->view()->setFocus();
    // With three rows, two presses reach the top from the last one, and a further Up stays there.
    for (int press = 0; press < 3; ++press) // up to the first row, wherever the highlight starts
        QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    // The earlier editor closed on Enter, so its pointer must not be reused; this fetches the one
    // just opened.
    editor = s.sessionTable()->commentEditor()->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(s.sessionTable()->commentEditor()->editingRow(), 0);
    // Typed into the window rather than the editor, so the text arrives only if the editor really
    // took the keyboard.
    for (const char c : std::string("dropped"))
        QTest::keyClick(window.windowHandle(), c);
    EXPECT_EQ(editor->text(), QStringLiteral("dropped"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(s.sessionTable()->commentEditor()->editor(), nullptr);
    // A single space is what a capture without a comment holds, although its editor opens empty;
    // Escape must leave that space as it was.
    EXPECT_EQ(storedUnsaved().at(0).comments(), " ");
    EXPECT_EQ(cell(s, 0, 6).utf8Text(), " ");
    EXPECT_TRUE(s.sessionTable()->view()->hasFocus()) << "the keyboard goes back to the table";
    // Lets pending events, repaints among them, run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(ui::Window::instance().grab().save(QStringLiteral(NORVALIS_BINARY_DIR "/screenshots/live-tinted-rows.png")));
}

} // namespace
} // namespace norvalis::test
