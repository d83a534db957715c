// Navigation of the side-bar container: slides, the closing tap, drags, the menu's screens.
#include "history/RightSideBarViewController.h"
#include "link/BluetoothConnect.h"
#include "link/BluetoothConnect.h"
#include "live/ConnectionIndicator.h"
#include "live/MainViewController.h"
#include "live/SessionTable.h"
#include "live/SideBarDirection.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/AboutViewController.h"
#include "shell/BluetoothConnectionHelpViewController.h"
#include "shell/HelpViewController.h"
#include "shell/LeftSideBarViewController.h"
#include "shell/MoreAppsViewController.h"
#include "shell/SafetyTipsViewController.h"
#include "shell/ShellNavigation.h"
#include "shell/SidebarViewController.h"
#include "tests/live/model/Readings.h"
#include "tests/shell/ShellTest.h"

#include <QPointer>
#include <QScrollBar>

#include <tuple>

#include <gtest/gtest.h>

namespace norvalis::test {
namespace {

// A launched container, plus a record of what the live screen was told. homeBackDirections gets
// one entry per NSHomeBackBg post, so comparing the whole list checks the order and the number of
// posts as well as the direction.
class Sidebar : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The post is recorded by the value sideBarDirection has at that moment, so the direction
        // must be set before the notification goes out.
        NotificationCenter::defaultCenter().addObserver(this, "NSHomeBackBg", [this](const Notification&) {
            homeBackDirections.push_back(sideBarDirection);
        });
        container = &launch();
        // Posts made during start-up do not count; tests begin with an empty list.
        homeBackDirections.clear();
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it goes before the base class takes the
        // application down.
        NotificationCenter::defaultCenter().removeObserver(this);
        ShellTest::TearDown();
    }
    // Horizontal shift of the content: 270 with the left bar open, -270 with the right one, 0 when
    // closed.
    double offset() const { return ui::ViewAnimation::translation(*container->contentView()).x(); }
    QWidget* frontSideBar() const
    {
        QWidget* front = nullptr;
        for (QWidget* child : container->navBackView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            front = child; // children are kept back to front
        return front;
    }
    // The root of the installed navigation, whatever is pushed above it. Both casts are unchecked:
    // use this only while the content is a navigation controller with the live screen at its root.
    MainViewController& live() const
    {
        auto* navigation = qobject_cast<ui::NavigationController*>(container->currentMainController());
        return *qobject_cast<MainViewController*>(navigation->screens().front());
    }
    ui::TableRow& menuRow(int row) const
    {
        ui::TableRow* found = container->leftSideBarViewController()->mainTableView()->visibleRow(row);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // A tester connected and showing `reading`, so the record button captures it.
    void showReading(const ReadingRecord& reading) const
    {
        NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, "1");
        live().didReceive7310Data(reading, true);
    }
    // A point of the content's strip that a side bar leaves uncovered, in window coordinates.
    void tapStrip()
    {
        QWidget& window = ui::Window::instance();
        // With the left bar open the content has moved right, so its strip is at the window's
        // right edge. Otherwise the point is 20 from the left edge, which suits the right bar.
        const int x = sideBarDirection == 1 ? window.width() - 20 : 20;
        ui::test::click(window, QPoint(x, window.height() / 2));
        settle();
    }

    SidebarViewController* container = nullptr;
    std::vector<int> homeBackDirections;
};

TEST_F(Sidebar, eachDirectionSlidesTheContentAndBringsItsSideBarToTheFront)
{
    struct Case {
        int direction;
        double offset;
        const char* front;
    };
    // The cases share one container, so the order matters: closed to left, left straight to right
    // without closing, then right to closed. In the last step the right bar has to stay in front,
    // which is why the front widget is taken before each call.
    for (const Case& c : {Case{1, 270, "left"}, Case{2, -270, "right"}, Case{0, 0, "unchanged"}}) {
        SCOPED_TRACE(c.direction);
        QWidget* frontBefore = frontSideBar();
        homeBackDirections.clear();
        // The checks up to settle() look at what the call does at once; settling first would hide
        // the blocked touches.
        container->showSideBarControllerWithDirection(c.direction);
        // The live screen heard of it before the slide; touches are off until it ends.
        EXPECT_EQ(homeBackDirections, std::vector<int>{c.direction});
        EXPECT_FALSE(ui::View::isUserInteractionEnabled(*container->contentView()));
        EXPECT_FALSE(ui::View::isUserInteractionEnabled(*container->navBackView()));
        settle();
        EXPECT_TRUE(ui::View::isUserInteractionEnabled(*container->contentView()));
        EXPECT_TRUE(ui::View::isUserInteractionEnabled(*container->navBackView()));
        // Compared exactly: the slide has to end on its target, not near it.
        EXPECT_EQ(offset(), c.offset);
        EXPECT_EQ(container->currentTranslate(), c.offset);
        EXPECT_EQ(sideBarDirection, c.direction);
        EXPECT_EQ(container->sideBarShowing(), c.direction != 0);
        // The tap recogniser exists only while a bar is open, so a closed container has nothing
        // that could take the content's taps.
        EXPECT_EQ(container->tapGestureRecognizer() != nullptr, c.direction != 0);
        if (c.direction == 1)
            EXPECT_EQ(frontSideBar(), container->leftSideBarViewController());
        else if (c.direction == 2)
            EXPECT_EQ(frontSideBar(), container->rightSideBarViewController());
        else
            EXPECT_EQ(frontSideBar(), frontBefore);
    }
}

TEST_F(Sidebar, aTapOnTheVisibleStripClosesTheOpenSideBar)
{
    // The tap of the first pass closes the left bar, so the right one opens from the closed state.
    for (int direction : {1, 2}) {
        SCOPED_TRACE(direction);
        container->showSideBarControllerWithDirection(direction);
        settle();
        homeBackDirections.clear();
        tapStrip();
        // A single entry: closing must post once, with the direction already 0.
        EXPECT_EQ(homeBackDirections, std::vector<int>{0});
        EXPECT_EQ(offset(), 0.0);
        EXPECT_FALSE(container->sideBarShowing());
        EXPECT_EQ(container->tapGestureRecognizer(), nullptr);
    }
}

// Escape slides an open side bar back as a tap on the strip does; the control that opened it
// has the keyboard again. Closed, Escape does nothing.
TEST_F(Sidebar, escapeClosesTheOpenSideBar)
{
    for (int direction : {1, 2}) {
        SCOPED_TRACE(direction);
        ui::Button* opener = direction == 1 ? live().leftButton() : live().rightButton();
        // Focus goes to the opener before the slide, so that there is a holder to give it back to
        // after Escape.
        opener->setFocus();
        container->showSideBarControllerWithDirection(direction);
        settle();
        EXPECT_FALSE(opener->hasFocus()) << "the covered content gives up the keyboard";
        homeBackDirections.clear();
        ui::test::key(Qt::Key_Escape);
        settle();
        EXPECT_EQ(homeBackDirections, std::vector<int>{0});
        EXPECT_EQ(offset(), 0.0);
        EXPECT_TRUE(opener->hasFocus());
    }
    ui::test::key(Qt::Key_Escape);
    settle();
    // The one entry is the 0 left from the last pass of the loop. A second entry would mean that
    // Escape posted while closed.
    EXPECT_TRUE(homeBackDirections.size() == 1u && offset() == 0.0);
}

// Closed, nothing takes the taps: they reach the live screen and never slide anything.
TEST_F(Sidebar, whileClosedTapsReachTheLiveScreen)
{
    ASSERT_EQ(container->tapGestureRecognizer(), nullptr);
    // A reading from a connected tester: the record button refuses one otherwise.
    NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, "1");
    showReading(earthReading());
    tap(*live().btnRecord());
    // One tap, one captured reading; the table of captures starts empty after the launch.
    EXPECT_EQ(live().array().size(), 1u) << "the record button did not get the tap";
    EXPECT_EQ(offset(), 0.0);
    EXPECT_TRUE(homeBackDirections.empty());
}

TEST_F(Sidebar, aDragNeverMovesTheContent)
{
    QWidget& window = ui::Window::instance();
    // Closed: across the live screen; open: from the visible strip towards the menu.
    for (auto [direction, from, by] : {std::tuple{0, QPoint(60, 300), 12}, std::tuple{1, QPoint(300, 300), -12}}) {
        // Fifteen steps of 12 make 180 pixels: from x 60 to 240 when closed, and from 300 back to
        // 120 when open. The open drag starts on the strip, as the content begins at 270.
        SCOPED_TRACE(direction);
        container->showSideBarControllerWithDirection(direction);
        settle();
        const double before = offset();
        ui::test::press(window, from);
        for (int step = 1; step <= 15; ++step)
            ui::test::move(window, from + QPoint(step * by, 0));
        ui::test::release(window, from + QPoint(15 * by, 0));
        settle();
        EXPECT_EQ(offset(), before);
        // An unchanged direction also shows that the release at the end of the drag was not taken
        // for a closing tap.
        EXPECT_EQ(sideBarDirection, direction);
    }
}

TEST_F(Sidebar, showingTheOpenSideBarAgainPostsAgainAndReplacesTheTapRecogniser)
{
    container->showSideBarControllerWithDirection(1);
    settle();
    // A QPointer turns null when its object is deleted, so it can tell a replaced recogniser from
    // one that is still alive. The settle() below runs the deferred deletes before that is
    // checked.
    QPointer<ui::TapGesture> first = container->tapGestureRecognizer();
    ASSERT_TRUE(first);
    container->showSideBarControllerWithDirection(1);
    settle();
    // Two equal calls, two posts: the container does not skip a direction it already shows.
    EXPECT_EQ(homeBackDirections, (std::vector<int>{1, 1}));
    EXPECT_EQ(offset(), 270.0);
    EXPECT_TRUE(first.isNull()) << "the old recogniser is still attached";
    EXPECT_NE(container->tapGestureRecognizer(), nullptr);

    // Closing when closed still tells the live screen.
    tapStrip();
    // Drops the 0 posted by the tap, so the next check sees only the explicit call.
    homeBackDirections.clear();
    container->showSideBarControllerWithDirection(0);
    settle();
    EXPECT_EQ(homeBackDirections, std::vector<int>{0});
}

// Help and About open over the still open menu; dismissed, the menu is still open and a tap on
// the strip closes it. Presentations nest, and each back button closes its own screen.
TEST_F(Sidebar, menuScreensOpenOverTheOpenMenuAndReturnToIt)
{
    container->showSideBarControllerWithDirection(1);
    settle();
    tap(menuRow(0));
    auto* help = qobject_cast<HelpViewController*>(top());
    ASSERT_NE(help, nullptr);
    // The presenter is the container, not the menu whose row was tapped; dismissing Help therefore
    // leads back to the container.
    EXPECT_EQ(help->presentingScreen(), container);
    screenshot("help");

    tap(*help->entry(1));
    auto* safety = qobject_cast<SafetyTipsViewController*>(top());
    ASSERT_NE(safety, nullptr);
    // Closes the inner screen alone: Help has to be on top again before its own back button is
    // used.
    tap(*safety->backButton());
    EXPECT_EQ(top(), help);
    tap(*help->backButton());
    EXPECT_EQ(top(), container);
    EXPECT_TRUE(container->sideBarShowing());
    EXPECT_EQ(offset(), 270.0);
    screenshot("menu-open");

    tap(menuRow(1));
    auto* about = qobject_cast<AboutViewController*>(top());
    ASSERT_NE(about, nullptr);
    tap(*about->backButton());
    EXPECT_EQ(top(), container);

    // Besides closing the menu, this shows that the tap recogniser still works after the screens
    // have covered it.
    tapStrip();
    EXPECT_EQ(offset(), 0.0);
}

TEST_F(Sidebar, theMenuNotificationsPresentTheirScreensFromTheContainer)
{
    struct Case {
        const char* name;
        const QMetaObject* screen;
    };
    for (const Case& c : {Case{"NSHelp", &HelpViewController::staticMetaObject},
                          Case{"NSAbout", &AboutViewController::staticMetaObject},
                          Case{"NSMoreApp", &MoreAppsViewController::staticMetaObject}}) {
        SCOPED_TRACE(c.name);
        NotificationCenter::defaultCenter().postNotificationName(c.name);
        settle();
        // An assertion, not an expectation: without a presented screen, the dismissal below would
        // be sent to the container itself.
        ASSERT_NE(top(), container);
        // Equal meta-objects mean exactly this class; qobject_cast would accept a subclass too.
        EXPECT_EQ(top()->metaObject(), c.screen);
        EXPECT_EQ(top()->presentingScreen(), container);
        // Dismissed within the pass, so the next notification again finds the container on top.
        top()->dismissModal(false);
        settle();
        EXPECT_EQ(top(), container);
    }
}

TEST_F(Sidebar, selectingTheInstalledContentOrNothingOnlyCloses)
{
    ui::Screen* installed = container->currentMainController();
    // The cast gives both elements the same type, which the braced list needs. The null stands for
    // a choice without a controller and has to leave the content in place.
    for (ui::Screen* choice : {installed, static_cast<ui::Screen*>(nullptr)}) {
        container->showSideBarControllerWithDirection(1);
        settle();
        container->leftSideBarSelectWithController(choice);
        settle();
        // The same pointer, so the installed content was kept and not rebuilt.
        EXPECT_EQ(container->currentMainController(), installed);
        EXPECT_EQ(offset(), 0.0);
        EXPECT_EQ(sideBarDirection, 0);
    }
}

TEST_F(Sidebar, anotherContentControllerReplacesTheInstalledOne)
{
    // Watches the outgoing content, which has to be destroyed by the swap and not just hidden.
    QPointer<ui::Screen> old = container->currentMainController();
    ui::NavigationController* next = container->leftSideBarViewController()->subConWithIndex(0);
    container->showSideBarControllerWithDirection(1);
    settle();
    container->leftSideBarSelectWithController(next);
    // Read before settle(): the direction must be 0 as soon as the selection returns.
    EXPECT_EQ(sideBarDirection, 0) << "closes without waiting for the transition";
    settle();
    EXPECT_EQ(container->currentMainController(), next);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(container->contentView()->isAncestorOf(next));
    EXPECT_EQ(next->delegate(), container);
    // Touches on the container as a whole have to be back once the swap is over.
    EXPECT_TRUE(ui::View::isUserInteractionEnabled(*container));
}

// The navigation stack's depth decides whether the (idle) pan recogniser is attached.
TEST_F(Sidebar, thePanRecogniserFollowsTheNavigationDepth)
{
    auto& navigation = *qobject_cast<ui::NavigationController*>(container->currentMainController());
    // A second screen on the stack takes the recogniser away; popping back to the root alone
    // brings it back.
    navigation.pushScreen(new ui::Screen(), false);
    settle();
    EXPECT_EQ(container->panGestureRecognizer(), nullptr);
    navigation.popScreen(false);
    settle();
    EXPECT_NE(container->panGestureRecognizer(), nullptr);
}

TEST_F(Sidebar, theRecordListIsTheRightSideBar)
{
    RightSideBarViewController* list = container->rightSideBarViewController();
    ASSERT_NE(list, nullptr);
    container->showSideBarControllerWithDirection(2);
    // Checked before settle(), so the list has to be loaded by the call that opens it and not when
    // the slide ends.
    EXPECT_TRUE(list->isViewLoaded());
    settle();
    screenshot("record-list");
}

// What the live screen opens through the application.
TEST_F(Sidebar, theLiveScreensConnectionHelpReturnsToTheLiveScreen)
{
    // The interface through which the live screen reaches the shell; start-up has to have
    // installed it.
    LiveNavigation* navigation = LiveNavigation::installed();
    ASSERT_NE(navigation, nullptr);
    ASSERT_FALSE(live().connectionIndicator()->btnHelp()->isHidden()) << "no tester, so the help button shows";
    tap(*live().connectionIndicator()->btnHelp());
    auto* help = qobject_cast<BluetoothConnectionHelpViewController*>(top());
    ASSERT_NE(help, nullptr);
    tap(*help->backButton());
    EXPECT_EQ(top(), container);
    EXPECT_TRUE(live().isVisible());
    // True here because a container is loaded. SidebarShare below checks the false answer without
    // one.
    EXPECT_TRUE(navigation->showSideBarControllerWithDirection(2));
    settle();
    EXPECT_EQ(offset(), -270.0);
}

// A plain TEST, since the fixture would launch the application and so load a container. It also
// relies on share() being null again after earlier tests have ended.
TEST(SidebarShare, isNothingBeforeAContainerHasLoaded)
{
    ASSERT_EQ(SidebarViewController::share(), nullptr);
    ShellNavigation navigation;
    EXPECT_FALSE(navigation.showSideBarControllerWithDirection(1));
    // Constructing a container is not enough for share() to return it.
    SidebarViewController unloaded;
    EXPECT_EQ(SidebarViewController::share(), nullptr);
}

} // namespace
} // namespace norvalis::test

namespace norvalis::test {
namespace {

// The bar buttons carry the name of what their image shows, for screen readers and automation.
TEST_F(Sidebar, barButtonsAreNamedAfterTheirImages)
{
    // The references are kept through all the cases, so the same two buttons have to change their
    // names as the bars move.
    ui::Button& left = *live().leftButton();
    ui::Button& right = *live().rightButton();
    struct Case {
        int direction;
        const char* left;
        const char* right;
    };
    // The button on the side of the open bar becomes Back and the other keeps its name. Closing
    // comes between the two openings, so the left button must also return from Back to
    // Information.
    for (const Case& c : {Case{1, "Back", "History"}, Case{0, "Information", "History"}, Case{2, "Information", "Back"}}) {
        SCOPED_TRACE(c.direction);
        container->showSideBarControllerWithDirection(c.direction);
        settle();
        EXPECT_EQ(left.accessibleName().toStdString(), c.left);
        EXPECT_EQ(right.accessibleName().toStdString(), c.right);
        EXPECT_FALSE(left.toolTip().isEmpty());
        EXPECT_FALSE(right.toolTip().isEmpty());
    }
    // Closes the right bar left open by the last case, so the record button can be tapped.
    tapStrip();
    showReading(earthReading());
    tap(*live().btnRecord());
    // After a capture the right button offers saving in place of the history; image and name have
    // to change together.
    EXPECT_EQ(right.imageName(), "izan_home_button_save.png");
    EXPECT_EQ(right.accessibleName(), "Save");
}

// The session table shows a scroll bar once its rows no longer fit, without narrowing them.
TEST_F(Sidebar, theSessionTableShowsAScrollBarWhenItScrolls)
{
    ui::Table& table = *live().sessionTable()->view();
    ASSERT_NE(table.scrollIndicator(), nullptr);
    // Hidden while the table is empty, so the bar seen later comes from the added rows.
    EXPECT_TRUE(table.scrollIndicator()->isHidden());
    // Taken before the first row; the equal width afterwards shows that the bar lies over the rows
    // and takes no room from them.
    const int width = table.viewport()->width();
    showReading(insulationReading());
    for (int capture = 0; capture < 12; ++capture)
        tap(*live().btnRecord());
    EXPECT_FALSE(table.scrollIndicator()->isHidden());
    EXPECT_EQ(table.viewport()->width(), width);
    // The cast drops the fraction of the offset, so an offset of 96.5 would go with a bar value of
    // 96.
    EXPECT_EQ(table.scrollIndicator()->value(), static_cast<int>(table.contentOffset()));
}

} // namespace
} // namespace norvalis::test
