/*
 * Checks the life of screens in the window: when they load and appear, how they are stacked,
 * dismissed and deleted, and who gets input. Most tests build Recording screens that write into
 * one list owned by the fixture, so the order of callbacks across several screens can be compared
 * as one sequence. Deleted screens are watched through QPointer, and flushDeletes or a running
 * event loop comes before the check that they are gone. Tests of slides first turn animation on
 * and then wait for the appear event that ends the slide. The parser for the main screen's size is
 * tested on its own at the end.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

namespace norvalis::ui::test {
namespace {

using Events = std::vector<std::string>;

// Writes "<name> load" / "<name> appear" as the callbacks arrive, and whether it was shown
// when it loaded.
class Recording : public Screen {
public:
    // The list is held by reference and has to outlive the screen, which may still write to it
    // when a screen above it closes.
    Recording(std::string name, Events& events) : name_(std::move(name)), events_(events) {}

    // Starts as true, so that a screen whose load never ran fails the check for false.
    bool visibleAtLoad = true;
    QSize sizeAtLoad;

protected:
    void viewDidLoad() override
    {
        // Visibility and size are copied during the callback, because both may have changed by the
        // time the test can look.
        visibleAtLoad = isVisible();
        sizeAtLoad = size();
        events_.push_back(name_ + " load");
    }
    void viewDidAppear(bool) override { events_.push_back(name_ + " appear"); }

private:
    std::string name_;
    Events& events_;
};

// The showRoot here hides the template of the same name in UiTest, so a test that needs another
// kind of root calls UiTest::showRoot with its type.
class ScreenTest : public UiTest {
protected:
    // A shown window with the root screen "root".
    Recording& showRoot() { return UiTest::showRoot<Recording>("root", events); }

    // "a" presented by the root and "b" by "a".
    std::pair<Recording*, Recording*> presentTwo(Recording& root)
    {
        // The order matters: "a" must be presented before it can present "b". The stack is then
        // root, a, b.
        auto* a = new Recording("a", events);
        auto* b = new Recording("b", events);
        root.presentModal(a, false);
        a->presentModal(b, false);
        return {a, b};
    }

    // Shared by all Recording screens of a test. Tests clear it after their setup to compare only
    // what follows.
    Events events;
};

// Dismissing "first" makes the root appear a second time but not load again.
TEST_F(ScreenTest, LoadsOnceBeforeFirstShownAndAppearsEachTime)
{
    Recording& root = showRoot();
    auto* first = new Recording("first", events);
    root.presentModal(first, false);
    first->dismissModal(false);
    auto* second = new Recording("second", events);
    // Asks for animation, yet the events are compared right away: no test slides unless it has
    // called ViewAnimation::setEnabled(true).
    root.presentModal(second, true);

    EXPECT_EQ(events, (Events{"root load", "root appear", "first load", "first appear",
                              "root appear", "second load", "second appear"}));
    EXPECT_FALSE(root.visibleAtLoad);
    EXPECT_FALSE(second->visibleAtLoad);
    // The size is already final during the load, so viewDidLoad can lay out its views by it.
    EXPECT_EQ(second->sizeAtLoad, MainScreen::size().toSize());
    EXPECT_EQ(second->geometry(), Window::instance().rect());
}

// Load and appear are separate: asking for the view twice and showing it as a plain widget gives
// one load and no appear, since nothing presented the screen.
TEST_F(ScreenTest, AskingForTheViewLoadsItWithoutShowing)
{
    Recording screen("alone", events);
    EXPECT_FALSE(screen.isViewLoaded());
    EXPECT_EQ(screen.view(), &screen);
    screen.view();
    screen.show();
    EXPECT_EQ(events, (Events{"alone load"}));
}

// Builds one shown and one hidden view at load.
class Building : public Screen {
public:
    QWidget* shown = nullptr;
    QWidget* hidden = nullptr;

protected:
    // Qt shows children together with their parent unless they were hidden explicitly, so only the
    // second view should stay hidden.
    void viewDidLoad() override
    {
        shown = new QWidget(this);
        hidden = new QWidget(this);
        hidden->hide();
    }
};

// The screen is neither presented nor added as a child screen; being added as a subview has to be
// enough to load it.
TEST_F(ScreenTest, AScreenShownAsAPlainViewLoadsAndShowsWhatItBuilt)
{
    Recording& root = showRoot();
    auto* screen = new Building;
    View::addSubview(root, *screen);
    ASSERT_TRUE(screen->isViewLoaded());
    // isVisible also needs every ancestor to be shown, while isHidden below tells about the view's
    // own state.
    EXPECT_TRUE(screen->shown->isVisible());
    EXPECT_TRUE(screen->hidden->isHidden());
}

TEST_F(ScreenTest, NestedPresentationsDismissInOrder)
{
    Recording& root = showRoot();
    auto [a, b] = presentTwo(root);
    // The window lists its screens from the bottom up, with the front one last.
    ASSERT_EQ(Window::instance().screens(), (std::vector<Screen*>{&root, a, b}));
    EXPECT_EQ(root.presentedScreen(), a);
    EXPECT_EQ(b->presentingScreen(), a);

    events.clear();
    // Turns null when the screen is destroyed, so the test can ask about "b" without touching
    // freed memory.
    QPointer<Screen> watchB(b);
    b->dismissModal(false); // presents none: closes itself
    flushDeletes();
    EXPECT_TRUE(watchB.isNull());
    EXPECT_EQ(a->presentedScreen(), nullptr);
    // Only the screen directly uncovered appears; the root is still under "a" and gets nothing.
    EXPECT_EQ(events, (Events{"a appear"}));

    events.clear();
    a->dismissModal(false);
    EXPECT_EQ(Window::instance().topScreen(), &root);
    EXPECT_EQ(events, (Events{"root appear"}));
}

// The root dismisses "a", which takes "b" along. There is a single appear, for the root: "a" gets
// none, although it lay directly under "b".
TEST_F(ScreenTest, DismissingThePresentedScreenClosesEverythingAboveIt)
{
    Recording& root = showRoot();
    auto [a, b] = presentTwo(root);
    QPointer<Screen> watchA(a);
    QPointer<Screen> watchB(b);
    events.clear();

    root.dismissModal(false);
    flushDeletes();
    EXPECT_TRUE(watchA.isNull());
    EXPECT_TRUE(watchB.isNull());
    EXPECT_EQ(Window::instance().screens(), (std::vector<Screen*>{&root}));
    EXPECT_EQ(events, (Events{"root appear"}));
}

// A screen presents one other at a time. The second is not queued: it is deleted, one line is
// logged, and the first stays.
TEST_F(ScreenTest, PresentingTwiceKeepsTheFirstAndDropsTheSecond)
{
    Recording& root = showRoot();
    auto* first = new Recording("first", events);
    QPointer<Screen> second(new Recording("second", events));
    root.presentModal(first, false);
    root.presentModal(second, false);
    flushDeletes();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(root.presentedScreen(), first);
    EXPECT_EQ(logLines.size(), 1u);
}

// The root presents nothing and was presented by nobody, so there is nothing to close: the stack
// stays as it is and one line is logged.
TEST_F(ScreenTest, ADismissNobodyAsksForOnlyLogs)
{
    Recording& root = showRoot();
    root.dismissModal(false);
    EXPECT_EQ(Window::instance().screens(), (std::vector<Screen*>{&root}));
    EXPECT_EQ(logLines.size(), 1u);
}

// Loading and appearing run in opposite orders: the child loads before its container but appears
// after it.
TEST_F(ScreenTest, ChildrenAppearAfterTheirParentAndCloseTheirContainer)
{
    Recording& root = showRoot();
    auto* container = new Recording("container", events);
    auto* child = new Recording("child", events);
    container->addChildScreen(child, container);
    EXPECT_EQ(child->parentScreen(), container);
    EXPECT_EQ(child->geometry(), container->rect());

    root.presentModal(container, false);
    EXPECT_EQ(events, (Events{"root load", "root appear", "child load", "container load",
                              "container appear", "child appear"}));

    // A child asked to dismiss while presenting nothing closes the presented container.
    events.clear();
    QPointer<Screen> watch(container);
    child->dismissModal(false);
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(events, (Events{"root appear"}));
}

// Other than in a container not yet shown, the child has no later appearance of its parent to wait
// for, so it loads and appears within addChildScreen.
TEST_F(ScreenTest, AChildAddedToAnAppearedScreenAppearsAtOnce)
{
    Recording& root = showRoot();
    events.clear();
    auto* child = new Recording("late", events);
    root.addChildScreen(child, &root);
    EXPECT_EQ(events, (Events{"late load", "late appear"}));
    EXPECT_FALSE(child->isHidden());

    QPointer<Screen> watch(child);
    // Removing a child also deletes it, so the pointer must not be used after flushDeletes.
    child->removeFromParentScreen();
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(root.childScreens().empty());
}

TEST_F(ScreenTest, TransitionReplacesTheChildViewAndCompletesLater)
{
    Recording& root = showRoot();
    auto* from = new Recording("from", events);
    auto* to = new Recording("to", events);
    root.addChildScreen(from, &root);
    // Added without a view to place it in; transitionChild is what puts it on show, at the
    // geometry of the child it replaces.
    root.addChildScreen(to);
    bool completed = false;
    root.transitionChild(from, to, [&] { completed = true; });
    // The completion never runs inside transitionChild, even with no slide turned on, so callers
    // can finish their own work first.
    EXPECT_FALSE(completed);
    EXPECT_TRUE(from->isHidden());
    EXPECT_FALSE(to->isHidden());
    EXPECT_EQ(to->geometry(), from->geometry());
    EXPECT_TRUE(QTest::qWaitFor([&] { return completed; }, 5000));
}

TEST_F(ScreenTest, AnimatedPresentationAppearsWhenTheSlideEnds)
{
    Recording& root = showRoot();
    ViewAnimation::setEnabled(true);
    auto* sliding = new Recording("sliding", events);
    root.presentModal(sliding, true);
    // The load happens within presentModal; the appear has to wait for the slide, or this would
    // already be the last event.
    EXPECT_EQ(events.back(), "sliding load");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.back() == "sliding appear"; }, 5000));
    EXPECT_EQ(sliding->geometry(), Window::instance().rect());

    sliding->dismissModal(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.back() == "root appear"; }, 5000));
    EXPECT_EQ(Window::instance().screens(), (std::vector<Screen*>{&root}));
}

// While a screen slides in or out, taps and keys on the window go nowhere: a second tap on the
// screen beneath would act on it (present a second screen, choose another row).
TEST_F(ScreenTest, InputIsIgnoredWhileAScreenSlidesInOrOut)
{
    // A button on the root counts taps. The count must stay 0 through the slide in and the slide
    // out, and reach 1 with the first tap after them.
    Recording& root = showRoot();
    auto* below = new Button(&root);
    below->setGeometry(10, 300, 80, 44);
    below->show();
    int taps = 0;
    below->onTouchUpInside([&] { ++taps; });
    ViewAnimation::setEnabled(true);
    auto* sliding = new Recording("sliding", events);
    root.presentModal(sliding, true);
    EXPECT_TRUE(Window::instance().holdsInput());
    click(*below, below->rect().center()); // still uncovered in the slide's first frames
    // The button is given the focus so that the key would reach it if the window let it through.
    below->setFocus();
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.back() == "sliding appear"; }, 5000));
    // The hold has ended by the time the appear callback has run, so a screen can take input as
    // soon as it has appeared.
    EXPECT_FALSE(Window::instance().holdsInput());
    EXPECT_EQ(taps, 0);

    sliding->dismissModal(true);
    EXPECT_TRUE(Window::instance().holdsInput());
    click(*below, below->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.back() == "root appear"; }, 5000));
    EXPECT_EQ(taps, 0);
    click(*below, below->rect().center());
    EXPECT_EQ(taps, 1) << "input is back once the slide has ended";
}

// Escape goes to the front screen's innermost shown child first, then to the screen.
TEST_F(ScreenTest, EscapeGoesToTheFrontScreenInnermostFirst)
{
    struct Backing : Screen {
        int escapes = 0;
        bool takes = true;
        bool escape() override
        {
            // The base class offers the key to the children first. A screen counts an escape only
            // if no child took it, and its return value says whether the key goes on to the
            // parent.
            if (Screen::escape())
                return true;
            ++escapes;
            return takes;
        }
    };
    Backing& root = UiTest::showRoot<Backing>();
    auto* child = new Backing;
    root.addChildScreen(child, &root);
    auto* presented = new Backing;
    root.presentModal(presented, false);
    key(Qt::Key_Escape);
    EXPECT_EQ(presented->escapes, 1);
    EXPECT_EQ(child->escapes + root.escapes, 0) << "a covered screen hears nothing";
    presented->dismissModal(false);
    key(Qt::Key_Escape);
    EXPECT_EQ(child->escapes, 1);
    EXPECT_EQ(root.escapes, 0);
    // The child now counts the key but declines it, so it passes on: the child goes from 1 to 2
    // and the root from 0 to 1.
    child->takes = false;
    key(Qt::Key_Escape);
    EXPECT_EQ(root.escapes, 1);
}

// The old screen is still sliding out when the root presents another one. The end of the slide
// must remove only the old screen and leave the new one in place.
TEST_F(ScreenTest, AScreenPresentedDuringTheClosingSlideStays)
{
    Recording& root = showRoot();
    auto* closing = new Recording("closing", events);
    root.presentModal(closing, false);
    ViewAnimation::setEnabled(true);
    QPointer<Screen> watch(closing);
    closing->dismissModal(true);
    auto* next = new Recording("next", events);
    root.presentModal(next, false);
    // The wait runs the event loop, which finishes the slide and also carries out the deferred
    // deletion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
    EXPECT_EQ(Window::instance().screens(), (std::vector<Screen*>{&root, next}));
    EXPECT_FALSE(next->isHidden());
    EXPECT_EQ(events.back(), "next appear"); // the root stays covered: no appear for it
}

TEST_F(ScreenTest, ReplacingTheRootDeletesTheOldScreens)
{
    Recording& root = showRoot();
    auto* presented = new Recording("presented", events);
    root.presentModal(presented, false);
    // The reference to the root dangles once the deletes are flushed, so its end is checked
    // through this pointer only.
    QPointer<Screen> watchRoot(&root);
    QPointer<Screen> watchPresented(presented);
    auto* next = new Recording("next", events);
    // Replaces the whole stack and not just its bottom: the screen presented over the old root
    // goes with it.
    Window::instance().setRootScreen(next);
    flushDeletes();
    EXPECT_TRUE(watchRoot.isNull());
    EXPECT_TRUE(watchPresented.isNull());
    EXPECT_EQ(Window::instance().screens(), (std::vector<Screen*>{next}));
    EXPECT_EQ(events.back(), "next appear");
}

class NavigationRecorder : public NavigationDelegate {
public:
    void didShowScreen(NavigationController& navigation, Screen& screen, bool) override
    {
        // The depth is noted at the moment of the call, which shows that the stack has already
        // changed when the delegate hears of it.
        shown.push_back({&screen, navigation.screens().size()});
    }
    std::vector<std::pair<Screen*, std::size_t>> shown;
};

TEST_F(ScreenTest, NavigationShowsItsTopScreenAndTellsTheDelegate)
{
    Recording& root = showRoot();
    auto* first = new Recording("first", events);
    auto* navigation = new NavigationController(first);
    NavigationRecorder recorder;
    navigation->setDelegate(&recorder);
    // With the bar hidden the screen fills the whole controller; once it is shown further down,
    // the content starts at 44.
    navigation->setNavigationBarHidden(true);
    root.presentModal(navigation, false);
    EXPECT_EQ(first->navigationController(), navigation);
    EXPECT_EQ(first->geometry(), navigation->rect());
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].first, first);

    auto* second = new Recording("second", events);
    navigation->pushScreen(second, false);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    // The pushed screen is already counted, so the delegate sees a depth of 2.
    EXPECT_EQ(recorder.shown.back(), (std::pair<Screen*, std::size_t>{second, 2}));

    navigation->setNavigationBarHidden(false);
    EXPECT_EQ(second->geometry().top(), 44);

    QPointer<Screen> watch(second);
    EXPECT_TRUE(navigation->popScreen(false));
    // The first screen cannot be popped: with one screen left, popScreen returns false and changes
    // nothing.
    EXPECT_FALSE(navigation->popScreen(false));
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(recorder.shown.back(), (std::pair<Screen*, std::size_t>{first, 1}));
    EXPECT_EQ(events.back(), "first appear");
}

TEST(MainScreenTest, SizeComesFromWidthByHeightText)
{
    // Rejected texts must leave the size as it was, so the size before the test is what their
    // cases expect.
    const QSizeF standard = MainScreen::size();
    struct Case {
        const char* text;
        bool accepted;
        QSizeF size;
    };
    // Either case of the letter x and fractions are accepted. A missing height, a zero or negative
    // side and trailing text are refused.
    const Case cases[] = {
        {"375x667", true, {375, 667}}, {"414.5X896", true, {414.5, 896}},
        {"320", false, standard},      {"0x568", false, standard},
        {"320x", false, standard},     {"-1x5", false, standard},
        {"320x568px", false, standard},
    };
    for (const Case& c : cases) {
        // Each case starts from the same size; otherwise a refused text would be compared with the
        // size set by the case before it.
        MainScreen::setSize(standard);
        EXPECT_EQ(MainScreen::setFromText(c.text), c.accepted) << c.text;
        EXPECT_EQ(MainScreen::size(), c.size) << c.text;
    }
    // The size is shared by the whole program, so it is put back for the tests that run
    // afterwards.
    MainScreen::setSize(standard);
}

} // namespace
} // namespace norvalis::ui::test
