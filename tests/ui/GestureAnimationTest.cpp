/*
 * Drives tap and pan recognisers and view translations through a real window, with one button
 * inside a content view as the target. The fixture builds that tree and counts the button's
 * touches, so each gesture test can tell whether input reached the recogniser, the button or both.
 * Presses and moves are sent as real input, while animations and completions need the event loop,
 * which the tests run by waiting on a condition. Animations are off by default, and the tests that
 * need movement over time turn them on first.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/PanGesture.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

namespace norvalis::ui::test {
namespace {

class GestureAnimationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = new Screen;
        Window::instance().setRootScreen(screen);
        content = new QWidget(screen);
        View::setFrame(*content, 0, 0, 320, 568);
        button = new Button(content);
        // The button's corner is at (100, 100), so its local point (10, 10) is (110, 110) in the
        // content view.
        View::setFrame(*button, 100, 100, 100, 50);
        button->onTouchDown([this] { ++downs; });
        button->onTouchUpInside([this] { ++ups; });
        showWindow();
    }

    Screen* screen = nullptr;
    QWidget* content = nullptr;
    Button* button = nullptr;
    int downs = 0;
    int ups = 0;
};

TEST_F(GestureAnimationTest, TapOnTheViewTakesTheTouchesOfItsSubviews)
{
    int taps = 0;
    QPointF at;
    // Held by QPointer, which becomes null if the recogniser is destroyed elsewhere, so the later
    // delete cannot hit a stale pointer.
    QPointer<TapGesture> tap = new TapGesture(*content, [&](TapGesture& gesture) {
        ++taps;
        at = gesture.location();
    });
    click(*button, {10, 10});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(at, QPointF(110, 110));
    // Both counters only go up, so a sum of 0 means neither callback ran.
    EXPECT_EQ(downs + ups, 0);

    // A press that moves away is no tap.
    press(*content, {20, 300});
    move(*content, {80, 300});
    release(*content, {80, 300});
    EXPECT_EQ(taps, 1);

    // Detached: the button gets its taps again.
    delete tap;
    click(*button, {10, 10});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(GestureAnimationTest, ATapActionMayDropItsRecogniser)
{
    // Declared before the recogniser is made because the action captures the variable by reference
    // and reads it only when the tap comes.
    TapGesture* tap = nullptr;
    int taps = 0;
    tap = new TapGesture(*content, [&](TapGesture&) {
        ++taps;
        delete tap;
    });
    click(*content, {20, 300});
    // If the action ran for this click too, it would delete the same pointer a second time.
    click(*content, {20, 300});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureAnimationTest, PanReportsTheDragAndLeavesTouchesToSubviews)
{
    std::vector<PanGesture::State> states;
    QPointF last;
    new PanGesture(*content, [&](PanGesture& pan) {
        states.push_back(pan.state());
        last = pan.translation();
    });
    press(*button, {10, 10});
    EXPECT_EQ(downs, 1);
    move(*button, {40, 10});
    // Still inside the 100 by 50 button, so the release counts as a touch up inside as well as the
    // end of the pan.
    move(*button, {70, 20});
    release(*button, {70, 20});
    EXPECT_EQ(states, (std::vector<PanGesture::State>{PanGesture::State::Began,
                                                      PanGesture::State::Changed,
                                                      PanGesture::State::Ended}));
    // Measured from the press: (70, 20) less (10, 10). Counting from the first move would give
    // (30, 10).
    EXPECT_EQ(last, QPointF(60, 10));

    // A plain click is no pan.
    states.clear();
    click(*button, {10, 10});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(ups, 2); // the drag ended over the button too
}

TEST_F(GestureAnimationTest, TranslationAnimatesThenCompletes)
{
    ViewAnimation::setEnabled(true);
    // Empty until the completion runs, which keeps "not called yet" apart from "called with
    // false".
    std::optional<bool> finished;
    ViewAnimation::translate(*content, QPointF(270, 0), 0.1, [&](bool done) { finished = done; });
    EXPECT_TRUE(ViewAnimation::isAnimating(*content));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 5000));
    EXPECT_TRUE(*finished);
    EXPECT_EQ(content->pos(), QPoint(270, 0));
    EXPECT_EQ(ViewAnimation::translation(*content), QPointF(270, 0));

    // Back to no translation: the resting place is plain again.
    finished.reset();
    // The target is an absolute offset from the view's resting place, not a step from where it
    // stands, so zero brings it back from 270. The result was emptied first, or the wait would end
    // at once on the old value.
    ViewAnimation::translate(*content, QPointF(), 0.1, [&](bool done) { finished = done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 5000));
    EXPECT_EQ(content->pos(), QPoint(0, 0));
    EXPECT_EQ(ViewAnimation::translation(*content), QPointF());
}

TEST_F(GestureAnimationTest, ANewTranslationCutsTheRunningOneShort)
{
    ViewAnimation::setEnabled(true);
    std::vector<bool> finished;
    ViewAnimation::translate(*content, QPointF(-270, 0), 10.0,
                             [&](bool done) { finished.push_back(done); });
    ViewAnimation::translate(*content, QPointF(270, 0), 0.05,
                             [&](bool done) { finished.push_back(done); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));
    // The interrupted translation reports false before its successor reports true, and each
    // completion runs once.
    EXPECT_EQ(finished, (std::vector<bool>{false, true}));
    EXPECT_EQ(ViewAnimation::translation(*content), QPointF(270, 0));
}

TEST_F(GestureAnimationTest, WithoutAnimationsTheEndStateIsAtOnceAndTheCompletionLater)
{
    bool completed = false;
    ViewAnimation::translate(*content, QPointF(0, 40), 0.3, [&](bool) { completed = true; });
    EXPECT_EQ(content->pos(), QPoint(0, 40));
    // The completion does not run inside translate(), so a caller can finish its own work before
    // it is called.
    EXPECT_FALSE(completed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 5000));

    // A view gone before its completion runs: the completion is dropped.
    auto* doomed = new QWidget(screen);
    bool ran = false;
    ViewAnimation::translate(*doomed, QPointF(5, 5), 0.0, [&](bool) { ran = true; });
    // Deleted before the event loop runs again, while the completion is still pending.
    delete doomed;
    // Queued after the dropped completion, so once it has run that one would have too.
    bool marker = false;
    QTimer::singleShot(0, [&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace norvalis::ui::test
