// The live screen's build and how it binds readings to its labels.
#include "live/ConnectionIndicator.h"
#include "live/ScreenSize.h"
#include "live/SessionTable.h"
#include "live/SideBarDirection.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Table.h"
#include "platform/ui/View.h"
#include "tests/live/model/Readings.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace norvalis::test {
namespace {

QRect rect(int x, int y, int w, int h)
{
    return QRect(x, y, w, h);
}

// Searches the whole tree below `parent`, not just its direct children, and stops at the first
// match. View has to be named by the caller, since it cannot be deduced from a lambda. A caller
// that dereferences the result needs to check for null first.
template <typename View>
View* childWhere(QWidget& parent, const std::function<bool(View&)>& test)
{
    for (View* view : parent.findChildren<View*>())
        if (test(*view))
            return view;
    return nullptr;
}

ui::ImageView* imageNamed(QWidget& parent, const QString& name)
{
    return childWhere<ui::ImageView>(parent, [&](ui::ImageView& v) { return v.imageName() == name; });
}

ui::Label* labelWithText(QWidget& parent, const QString& text)
{
    return childWhere<ui::Label>(parent, [&](ui::Label& l) { return l.text() == text; });
}

// The frame is compared with geometry(), which is relative to a view's own parent. A nested view
// therefore matches by its place in that parent, not by its place in `parent`. The match is exact,
// so a view one pixel off is not found.
QWidget* viewAt(QWidget& parent, const QRect& frame)
{
    return childWhere<QWidget>(parent, [&](QWidget& v) { return v.geometry() == frame; });
}

// Both halves are needed: the palette can hold the highlight colour while the label does not fill
// its background, and then nothing of it is painted.
bool highlighted(const ui::Label& label)
{
    return label.autoFillBackground() && label.palette().color(QPalette::Window) == MainViewController::kHighlightColor;
}

// Gives 0 for none, the label's number for exactly one, and -1 for several. With labels 2 and 5
// lit, `found` goes 0, 2, -1; a third lit label keeps it at -1, because -1 counts as found too.
int highlightedLabel(MainViewController& screen)
{
    int found = 0;
    for (int i = 1; i <= 6; ++i)
        if (highlighted(*screen.functionLabel(i)))
            found = found ? -1 : i; // -1: more than one
    return found;
}

using LiveScreenLayout = LiveScreenTest;

TEST_F(LiveScreenLayout, elementsAtTheirFrames)
{
    MainViewController& s = load();
    // The frames below hold for this screen size only; NarrowScreen covers a smaller one.
    EXPECT_EQ(screenWidth, 320.0f);
    EXPECT_EQ(screenHeight, 568.0f);
    // The frames interlock, so moving one usually means moving its neighbours. Across the function
    // row, label 1 ends at 78 and label 2 starts at 80, with a 2-pixel divider filling the gap.
    // Downwards, the row ends at 175 + 31 = 206, the headers at 206 + 25 = 231 where the table
    // starts, and the table at 231 + 281 = 512 where the record button starts. The RCD rows are 15
    // pixels apart: row 1 at 70, row 3 at 100, row 6 at 145.
    const std::pair<QWidget*, QRect> frames[] = {
        {s.connectionIndicator()->btnHelp(), rect(135, 80, 45, 20)},
        {s.connectionIndicator()->lblNoCon(), rect(125, 115, 70, 20)},
        {s.blueImage(), rect(32, 66, 25, 25)},
        {s.connectionIndicator()->leftAnimaImg(), rect(0, 52, 40, 121)},
        {s.connectionIndicator()->rightAnimaImg(), rect(280, 52, 40, 121)},
        {s.label(DisplayLabel::D1Value), rect(50, 85, 180, 25)},
        {s.label(DisplayLabel::D1Unit), rect(240, 85, 50, 25)},
        {s.label(DisplayLabel::D2Value), rect(50, 130, 180, 25)},
        {s.label(DisplayLabel::D2Unit), rect(240, 130, 50, 25)},
        {s.label(DisplayLabel::RCD1Row), rect(45, 70, 50, 15)},
        {s.label(DisplayLabel::RCD3Angle), rect(95, 100, 50, 15)},
        {s.label(DisplayLabel::RCD5Value), rect(150, 130, 80, 15)},
        {s.label(DisplayLabel::RCD6Unit), rect(235, 145, 50, 15)},
        {s.btnRecord(), rect(108, 512, 102, 56)},
        {s.sessionTable()->view(), rect(0, 231, 320, 281)},
        {s.functionLabel(1), rect(0, 175, 78, 31)},
        {s.functionLabel(2), rect(80, 175, 30, 31)},
        {s.functionLabel(3), rect(112, 175, 70, 31)},
        {s.functionLabel(4), rect(184, 175, 20, 31)},
        {s.functionLabel(5), rect(206, 175, 72, 31)},
        {s.functionLabel(6), rect(280, 175, 40, 31)},
        {imageNamed(s, "izan_home_bg.png"), rect(0, 44, 320, 530)},
        {imageNamed(s, "izan_home_blue_bg.9.png"), rect(10, 45, 300, 125)},
        {imageNamed(s, "izan_all_line.png"), rect(0, 44, 320, 2)},
        {imageNamed(s, "izan_home_tab_down_bg.9.png"), rect(0, 512, 320, 60)},
        {imageNamed(s, "background.png"), rect(0, 175, 320, 337)},
        {imageNamed(s, "izan_contrast_tab.png"), rect(0, 0, 320, 44)},
        {labelWithText(s, "Data Name"), rect(0, 206, 50, 25)},
        {labelWithText(s, "Parameters"), rect(96, 206, 61, 25)},
        {labelWithText(s, "Comments"), rect(270, 206, 50, 25)},
        {viewAt(s, rect(78, 175, 2, 31)), rect(78, 175, 2, 31)},
        {viewAt(s, rect(278, 175, 2, 31)), rect(278, 175, 2, 31)},
        {viewAt(s, rect(218, 206, 1, 25)), rect(218, 206, 1, 25)},
    };
    for (const auto& [view, frame] : frames) {
        // Stops the test before the null view is dereferenced. For the dividers, which are looked
        // up by their frame, this is the real check: once found, their geometry matches by
        // definition.
        ASSERT_NE(view, nullptr) << "nothing at " << frame.x() << "," << frame.y();
        EXPECT_EQ(view->geometry(), frame) << view->metaObject()->className() << " " << view->objectName().toStdString();
    }
    EXPECT_EQ(viewAt(s, rect(78, 175, 2, 31))->palette().color(QPalette::Window), QColor(108, 108, 108));
}

TEST_F(LiveScreenLayout, labelStylesAndFixedTexts)
{
    MainViewController& s = load();
    const std::pair<ui::Label*, int> sizes[] = {
        {s.label(DisplayLabel::RCD1Row), 14}, {s.functionLabel(1), 12},
        {labelWithText(s, "Date Time"), 8}, {s.label(DisplayLabel::D1Value), 20}};
    for (const auto& [label, pixels] : sizes) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font().pixelSize(), pixels);
        // QFontInfo reports the font actually picked after matching, where QFont would only repeat
        // the requested family. A machine without this font fails here, and text widths would
        // differ there as well.
        EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(label->textColor(), QColor(Qt::white));
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    }
    ui::Label* header = labelWithText(s, "Function");
    EXPECT_TRUE(header->autoFillBackground());
    EXPECT_EQ(header->palette().color(QPalette::Window), QColor(69, 94, 149));
    // The function labels start without a fill, as the fill is part of what marks the current
    // function.
    EXPECT_FALSE(s.functionLabel(1)->autoFillBackground());

    // In the order of the function numbers, which start at 1 while the array starts at 0. The
    // other tests rely on the same numbers: 2 is RE and 6 is RCD.
    const char* titles[] = {"INSULATION", "RE", "LOW OHM", "V", "LOOP/PFC", "RCD"};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(s.functionLabel(i)->text(), titles[i - 1]);
    EXPECT_EQ(s.label(DisplayLabel::RCD2Angle)->utf8Text(), "180°:");
    // The trailing space belongs to the text.
    EXPECT_EQ(s.label(DisplayLabel::RCD3Row)->utf8Text(), "x1 ");
    EXPECT_EQ(s.label(DisplayLabel::RCD6Unit)->utf8Text(), "ms");
    const ConnectionIndicator& c = *s.connectionIndicator();
    EXPECT_EQ(c.lblNoCon()->text(), "Not Connected");
    EXPECT_EQ(c.btnHelp()->title(), "Help");
    EXPECT_EQ(c.btnHelp()->backgroundImageName(), "izan_scenario_details_button.png");
    EXPECT_EQ(s.btnRecord()->backgroundImageName(), "izan_home_button_record.png");
}

// SetUp() points the defaults at a file in the test's own documents folder, so no link state from
// another run can decide how the screen starts.
TEST_F(LiveScreenLayout, loadedWithNoStateStored)
{
    MainViewController& s = load();
    for (DisplayLabel hidden : {DisplayLabel::D1Value, DisplayLabel::D2Unit, DisplayLabel::RCD1Row,
                                DisplayLabel::RCD4Angle, DisplayLabel::RCD6Unit})
        EXPECT_TRUE(s.label(hidden)->isHidden()) << displayLabelName(hidden);
    // Blank trip times, hidden with every reading label while no tester is connected.
    for (int row = 1; row <= 6; ++row) {
        EXPECT_TRUE(s.label(rcdValueLabel(row))->isHidden());
        EXPECT_EQ(s.label(rcdValueLabel(row))->text(), " ");
    }
    EXPECT_TRUE(s.blueImage()->isHidden());
    const ConnectionIndicator& c = *s.connectionIndicator();
    EXPECT_FALSE(c.lblNoCon()->isHidden());
    EXPECT_FALSE(c.btnHelp()->isHidden());
    EXPECT_FALSE(c.leftAnimaImg()->isAnimating());
    // While not animating, the view shows this still, which is separate from the six animation
    // frames counted next.
    EXPECT_EQ(c.leftAnimaImg()->currentImageName(), "izan_home_lightning_l4.png");
    EXPECT_EQ(c.leftAnimaImg()->animationImages().size(), 6);
    EXPECT_EQ(c.rightAnimaImg()->animationImages().front(), "izan_home_lightning_r1.png");
    EXPECT_EQ(c.leftAnimaImg()->animationDuration(), 1.0);
    EXPECT_EQ(c.leftAnimaImg()->animationRepeatCount(), 0);
    EXPECT_EQ(highlightedLabel(s), 0);
    EXPECT_EQ(s.sessionTable()->view()->numberOfRows(), 0);
}

TEST_F(LiveScreenLayout, readingsReachTheLabels)
{
    MainViewController& s = load();
    // The screen starts disconnected, so show() announces state 1 before delivering the reading.
    // The alarm added here is what the blueImage check below looks for.
    show({withAlarm(norvalis::test::earthReading())});
    EXPECT_EQ(s.label(DisplayLabel::D1Value)->text(), "0.35");
    EXPECT_EQ(s.label(DisplayLabel::D1Unit)->text(), "Ω");
    EXPECT_EQ(s.label(DisplayLabel::D2Value)->text(), "12");
    EXPECT_FALSE(s.label(DisplayLabel::D2Unit)->isHidden());
    EXPECT_EQ(highlightedLabel(s), 2);
    EXPECT_FALSE(s.blueImage()->isHidden());

    // A single RCD reading uses the large D1 labels instead of the six-row RCD block, and the D2
    // value left by the earth reading must disappear. It carries no alarm, so blueImage goes as
    // well.
    show({norvalis::test::rcdSingleReading()});
    EXPECT_EQ(highlightedLabel(s), 6);
    EXPECT_TRUE(s.blueImage()->isHidden());
    EXPECT_TRUE(s.label(DisplayLabel::D2Value)->isHidden());
    EXPECT_TRUE(s.label(DisplayLabel::RCD3Value)->isHidden());
    EXPECT_EQ(s.label(DisplayLabel::D1Unit)->text(), "mS");

    // The automatic sequence switches to the RCD block. After three readings row 1 holds "15", the
    // third value, not "1" or "2". Row captions do not wait for their times: RCD5Row is visible
    // while RCD2Value is still hidden.
    std::vector<ReadingRecord> sequence;
    for (const char* value : {"1", "2", "15"})
        sequence.push_back(norvalis::test::rcdAutoReading(true, value));
    show(sequence);
    EXPECT_TRUE(s.label(DisplayLabel::D1Value)->isHidden());
    EXPECT_FALSE(s.label(DisplayLabel::RCD5Row)->isHidden());
    EXPECT_EQ(s.label(DisplayLabel::RCD1Value)->text(), "15");
    EXPECT_FALSE(s.label(DisplayLabel::RCD1Value)->isHidden());
    EXPECT_TRUE(s.label(DisplayLabel::RCD2Value)->isHidden());
}

TEST_F(LiveScreenLayout, barButtonImagesFollowTheSideBar)
{
    MainViewController& s = load();
    EXPECT_EQ(s.leftButton()->imageName(), "izan_home_button_information.png");
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_history.png");
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The notification carries no direction, so the global has to be set before each post. The
    // images also build on the previous step, which makes the order of these steps part of the
    // test.
    sideBarDirection = 1;
    center.postNotificationName("NSHomeBackBg");
    EXPECT_EQ(s.leftButton()->imageName(), "izan_home_left_back.png");
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_history.png");
    // Direction 2 changes the right button only; the left one keeps the back image it got from
    // direction 1.
    sideBarDirection = 2;
    center.postNotificationName("NSHomeBackBg");
    EXPECT_EQ(s.leftButton()->imageName(), "izan_home_left_back.png");
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_back.png");
    // A value other than 0, 1 or 2 leaves the right button's image as it was.
    sideBarDirection = 7;
    center.postNotificationName("NSHomeBackBg");
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_back.png");
    // Direction 0 is the one that restores both buttons.
    sideBarDirection = 0;
    center.postNotificationName("NSHomeBackBg");
    EXPECT_EQ(s.leftButton()->imageName(), "izan_home_button_information.png");
    EXPECT_EQ(s.rightButton()->imageName(), "izan_home_button_history.png");
}

// Here the screen is itself the window's root, with no container around it to open a side screen.
TEST_F(LiveScreenLayout, barButtonsOpenNothingWithoutTheContainer)
{
    MainViewController& s = load();
    ui::test::click(*s.leftButton(), s.leftButton()->rect().center());
    ui::test::click(*s.rightButton(), s.rightButton()->rect().center());
    EXPECT_EQ(s.presentedScreen(), nullptr);
    // Nothing has been recorded yet, so the right button must not log a save. This also proves
    // that the line found at the end was written after this point, although that search starts
    // from the first log line.
    EXPECT_EQ(logIndex("save form"), -1);

    show({norvalis::test::earthReading()});
    // Recording the reading first is what gives the second press of the right button something to
    // save.
    tapRecord();
    ui::test::click(*s.rightButton(), s.rightButton()->rect().center());
    EXPECT_NE(logIndex("save form"), -1);
}

// A screen narrower than the display panel draws it smaller.
class NarrowScreen : public LiveScreenTest {
protected:
    void SetUp() override
    {
        // The old size has to be read before it is replaced, and the new one set before load(),
        // since the screen is laid out from it.
        previous_ = ui::MainScreen::size();
        ui::MainScreen::setSize(QSizeF(280, 500));
        LiveScreenTest::SetUp();
    }
    void TearDown() override
    {
        // The screen is torn down while its own size is still in force. The size is static, so
        // without restoring it later tests would be laid out at 280 by 500.
        LiveScreenTest::TearDown();
        ui::MainScreen::setSize(previous_);
    }
    QSizeF previous_;
};

TEST_F(NarrowScreen, panelShrinksAndBottomBarFollows)
{
    MainViewController& s = load();
    // The expected height is fractional, so it goes through rectFor() to become whole pixels
    // before it is compared with the widget's geometry.
    EXPECT_EQ(imageNamed(s, "izan_home_blue_bg.9.png")->geometry(), ui::View::rectFor(QRectF(10, 45, 210, 63.125)));
    // The button keeps its size and x and sticks to the bottom edge: 500 - 56 = 444, against 568 -
    // 56 = 512 on the normal screen. The table gives up the difference, as its top stays at 231
    // and its height becomes 444 - 231 = 213.
    EXPECT_EQ(s.btnRecord()->geometry(), rect(108, 444, 102, 56));
    EXPECT_EQ(s.sessionTable()->view()->geometry(), rect(0, 231, 280, 213));
    EXPECT_EQ(screenWidth, 280.0f);
}

} // namespace
} // namespace norvalis::test
