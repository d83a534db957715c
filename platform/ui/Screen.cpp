/*
 * Ties three relations between screens together: loading, containment and presentation.
 * Containment is kept in children_ and parent_ beside the Qt widget parents, presentation in
 * presented_ and presenting_ beside the window's own stack, and both ends of a link must change
 * together. Appearance runs downwards: notifyAppeared() loads a screen, calls its hook and goes on
 * to its shown children. Hooks may remove screens, so loops that call them walk guarded copies.
 */
#include "platform/ui/Screen.h"

#include "platform/Log.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QShowEvent>

#include <algorithm>

namespace norvalis::ui {

namespace {
constexpr double slideSeconds = 0.3;
} // namespace

Screen::Screen(QWidget* parent) : QWidget(parent)
{
    resize(MainScreen::size().toSize());
}

Screen::~Screen()
{
    // The children are deleted later, by the QWidget destructor, when children_ is already gone.
    // Clearing their parent_ keeps them from calling detachChild() on it.
    for (Screen* child : children_)
        child->parent_ = nullptr;
    if (parent_)
        parent_->detachChild(this);
    // The presenter may already present another screen, whose link must stay.
    if (presenting_ && presenting_->presented_ == this)
        presenting_->presented_ = nullptr;
    if (presented_) {
        presented_->presenting_ = nullptr;
        if (Window::exists())
            Window::instance().removePresented(presented_);
    }
}

QWidget* Screen::view()
{
    loadViewIfNeeded();
    return this;
}

void Screen::loadViewIfNeeded()
{
    if (loaded_)
        return;
    // Set before the hooks run, so that a call to view() inside them returns instead of loading
    // again.
    loaded_ = true;
    loadView();
    viewDidLoad();
}

void Screen::loadView() {}
void Screen::viewDidLoad() {}
void Screen::viewDidAppear(bool) {}
void Screen::willMoveToParentScreen(Screen*) {}
void Screen::didMoveToParentScreen(Screen*) {}

// Loading on the first show: Qt has shown the existing children before the show event, so
// the views made at load that nobody hid are shown here.
void Screen::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !loaded_) {
        // Listed before loading, to tell the widgets made by it from those Qt has already handled.
        const QObjectList before = children();
        loadViewIfNeeded();
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !before.contains(child) && !widget->isWindow()
                && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        }
    }
    QWidget::showEvent(event);
}

void Screen::notifyAppeared(bool animated)
{
    loadViewIfNeeded();
    appeared_ = true;
    viewDidAppear(animated);
    const std::vector<QPointer<Screen>> shown(children_.begin(), children_.end());
    for (const QPointer<Screen>& child : shown) {
        if (child && !child->isHidden())
            child->notifyAppeared(animated);
    }
}

void Screen::presentModal(Screen* screen, bool animated)
{
    if (!screen || screen == this)
        return;
    if (presented_) {
        Log::line("cannot present a screen: this screen already presents one");
        screen->deleteLater();
        return;
    }
    presented_ = screen;
    screen->presenting_ = this;
    Window::instance().pushPresented(screen);
    if (!animated || !ViewAnimation::enabled()) {
        screen->notifyAppeared(animated);
        return;
    }
    // Moves the screen below the window at once, with a duration of 0; the next call slides it
    // back to its place. The callback owns the input hold, which therefore lasts until the
    // callback is released.
    ViewAnimation::translate(*screen, QPointF(0.0, screen->height()), 0.0);
    QPointer<Screen> shown(screen);
    ViewAnimation::translate(*screen, QPointF(), slideSeconds, [shown, hold = Window::instance().holdInput()](bool) {
        if (shown)
            shown->notifyAppeared(true);
    });
}

void Screen::dismissModal(bool animated)
{
    if (presented_) {
        closePresented(animated);
        return;
    }
    // A screen inside a container has no presenter of its own, so the search climbs to the
    // container that was presented.
    for (Screen* screen = this; screen; screen = screen->parent_) {
        if (screen->presenting_) {
            screen->presenting_->closePresented(animated);
            return;
        }
    }
    Log::line("dismiss: the screen neither presents a screen nor is presented");
}

// Takes the presented screen (and all above it) off the window's stack at once, so a screen
// presented during the closing slide stays; when the slide ends they go and the screen they
// uncovered appears again, unless something was presented over it meanwhile.
void Screen::closePresented(bool animated)
{
    QPointer<Screen> closing(presented_);
    // Both links are cut before the slide, so this screen can present again at once, and deleting
    // the old one later leaves the new link alone.
    presented_ = nullptr;
    closing->presenting_ = nullptr;
    Window& window = Window::instance();
    const std::vector<QPointer<Screen>> leaving = window.takePresented(closing);
    // Read after takePresented(), when the top is the screen that was underneath.
    QPointer<Screen> uncovered(window.topScreen());
    std::shared_ptr<void> hold;
    if (animated && ViewAnimation::enabled())
        hold = window.holdInput();
    auto finish = [leaving, uncovered, animated, hold](bool) {
        for (const QPointer<Screen>& screen : leaving) {
            if (screen) {
                screen->hide();
                screen->deleteLater();
            }
        }
        if (uncovered && Window::exists() && Window::instance().topScreen() == uncovered)
            uncovered->notifyAppeared(animated);
    };
    if (!animated || !ViewAnimation::enabled()) {
        finish(true);
        return;
    }
    ViewAnimation::translate(*closing, QPointF(0.0, closing->height()), slideSeconds, finish);
}

void Screen::addChildScreen(Screen* child, QWidget* container)
{
    if (!child || child == this)
        return;
    if (child->parent_ != this) {
        if (child->parent_)
            child->parent_->detachChild(child);
        child->willMoveToParentScreen(this);
        children_.push_back(child);
        child->parent_ = this;
    }
    if (!container) {
        // Without a container the child only gets an owner; loading, placing and showing it are
        // left to the caller. An existing widget parent is kept.
        if (!child->parentWidget())
            child->setParent(this);
        return;
    }
    child->loadViewIfNeeded();
    child->setParent(container);
    child->setGeometry(container->rect());
    // Needed even for a child that was visible, since setParent() hides it.
    child->show();
    if (appeared_)
        child->notifyAppeared(false);
}

void Screen::removeFromParentScreen()
{
    if (!parent_)
        return;
    // detachChild() changes only the parent's list, so parent_ is cleared here, before the hook
    // runs.
    parent_->detachChild(this);
    parent_ = nullptr;
    didMoveToParentScreen(nullptr);
    hide();
    deleteLater();
}

void Screen::transitionChild(Screen* from, Screen* to, std::function<void()> completion)
{
    const auto isChild = [this](Screen* screen) {
        return screen && std::find(children_.begin(), children_.end(), screen) != children_.end();
    };
    if (!isChild(from) || !isChild(to) || from == to) {
        Log::line("transition: both screens must be different children of this screen");
        return;
    }
    to->loadViewIfNeeded();
    to->setParent(from->parentWidget());
    to->setGeometry(from->geometry());
    to->show();
    from->hide();
    if (appeared_)
        to->notifyAppeared(false);
    // Queued with this screen as context: the completion runs after the current event, and is
    // dropped if this screen is deleted first. A refused transition never calls it.
    if (completion)
        QMetaObject::invokeMethod(this, std::move(completion), Qt::QueuedConnection);
}

void Screen::detachChild(Screen* child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

bool Screen::escape()
{
    const std::vector<QPointer<Screen>> children(children_.rbegin(), children_.rend());
    for (const QPointer<Screen>& child : children) {
        if (child && !child->isHidden() && child->escape())
            return true;
    }
    return false;
}

NavigationController* Screen::navigationController() const
{
    // Starts at the parent and follows containment only: a navigation controller does not find
    // itself, nor does a presented screen find its presenter's controller.
    for (Screen* screen = parent_; screen; screen = screen->parent_) {
        if (auto* navigation = qobject_cast<NavigationController*>(screen))
            return navigation;
    }
    return nullptr;
}

} // namespace norvalis::ui
