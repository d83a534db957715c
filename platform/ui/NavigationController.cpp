/*
 * Keeps a stack of child screens and shows the last one. A push or pop changes the stack, tells
 * the delegate, lays out, passes on the appearance and then tells the delegate again. layoutTop()
 * works out everything visible from the stack and the bar flag, so a resize or bar change only has
 * to call it.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationDelegate.h"
#include "platform/ui/View.h"

namespace norvalis::ui {

namespace {
constexpr int barHeight = 44;
} // namespace

NavigationController::NavigationController(Screen* root, QWidget* parent) : Screen(parent)
{
    if (root) {
        stack_.push_back(root);
        addChildScreen(root);
    }
}

Screen* NavigationController::topScreen() const
{
    return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::viewDidLoad()
{
    bar_ = new QWidget(this);
    View::setBackground(*bar_, Colors::rgb(248, 248, 248));
    barTitle_ = new Label(bar_);
    barTitle_->setAlignment(Qt::AlignCenter);
    barTitle_->setFont(Fonts::boldSystem(17));
    barTitle_->setTextColor(Qt::black);
    back_ = new Button(bar_);
    back_->setTitle(QStringLiteral("Back"));
    back_->setTitleColor(Colors::rgb(0, 122, 255));
    back_->setTitleFont(Fonts::system(17));
    back_->onTouchUpInside([this] { popScreen(true); });
    layoutTop();
}

void NavigationController::viewDidAppear(bool animated)
{
    // Later appearances, such as after a presented screen is dismissed, show no new screen, so the
    // delegate hears of the first one only.
    if (!shownOnce_) {
        shownOnce_ = true;
        tellDelegate(animated);
    }
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    layoutTop();
}

void NavigationController::pushScreen(Screen* screen, bool animated)
{
    if (!screen)
        return;
    addChildScreen(screen);
    stack_.push_back(screen);
    if (delegate_)
        delegate_->willShowScreen(*this, *screen, animated);
    layoutTop();
    screen->didMoveToParentScreen(this);
    // Before the controller itself has appeared this is skipped: the screen is then told as a
    // shown child when the controller appears.
    if (hasAppeared())
        screen->notifyAppeared(animated);
    tellDelegate(animated);
}

bool NavigationController::popScreen(bool animated)
{
    if (stack_.size() < 2)
        return false;
    // Taken off the stack before layoutTop(), which must neither place nor show it again.
    Screen* leaving = stack_.back();
    stack_.pop_back();
    if (delegate_)
        delegate_->willShowScreen(*this, *stack_.back(), animated);
    leaving->removeFromParentScreen();
    layoutTop();
    if (hasAppeared())
        stack_.back()->notifyAppeared(animated);
    tellDelegate(animated);
    return true;
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    barHidden_ = hidden;
    layoutTop();
}

// Shows the top screen below the bar (or over the whole area) and hides the others.
void NavigationController::layoutTop()
{
    // The bar is made in viewDidLoad(), so a push before that only fills the stack, and the layout
    // follows on load.
    if (!bar_)
        return;
    bar_->setGeometry(0, 0, width(), barHeight);
    bar_->setHidden(barHidden_);
    barTitle_->setGeometry(60, 0, std::max(0, width() - 120), barHeight);
    back_->setGeometry(0, 0, 60, barHeight);
    back_->setHidden(stack_.size() < 2);
    // In a 320 x 568 controller the screen gets 320 x 524 points from y = 44, and the title 200
    // points between x = 60 and 260.
    const QRect area = barHidden_ ? rect() : rect().adjusted(0, barHeight, 0, 0);
    for (Screen* screen : stack_) {
        const bool top = screen == stack_.back();
        if (top) {
            screen->loadViewIfNeeded();
            // Changing the parent hides a widget in Qt, so this comes before setHidden() below.
            if (screen->parentWidget() != this)
                screen->setParent(this);
            screen->setGeometry(area);
        }
        screen->setHidden(!top);
    }
    if (Screen* top = topScreen())
        barTitle_->setText(top->title());
    bar_->raise();
}

void NavigationController::tellDelegate(bool animated)
{
    if (delegate_ && topScreen())
        delegate_->didShowScreen(*this, *topScreen(), animated);
}

} // namespace norvalis::ui
