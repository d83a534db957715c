#include "shell/SidebarViewController.h"

#include "history/RightSideBarViewController.h"
#include "live/SideBarDirection.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedState.h"
#include "platform/accessory/bluez/TesterList.h"
#include "platform/ui/DropShadow.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGesture.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/AboutViewController.h"
#include "shell/HelpViewController.h"
#include "shell/LeftSideBarViewController.h"
#include "shell/MoreAppsViewController.h"
#include "shell/SettingsViewController.h"
#include "team/TeamPusher.h"
#include "ui_SidebarViewController.h"

#include <QApplication>

namespace norvalis {

namespace {
constexpr const char* kHomeBackNotification = "NSHomeBackBg";

QPointer<SidebarViewController>& shared()
{
    static QPointer<SidebarViewController> container;
    return container;
}

void resetShared()
{
    shared() = nullptr;
}

[[maybe_unused]] const bool kResetRegistered = SharedState::registerReset(&resetShared);

double offsetFor(int direction)
{
    switch (direction) {
    case 1:
        return SidebarViewController::kSlide;
    case 2:
        return -SidebarViewController::kSlide;
    default:
        return 0.0;
    }
}
} // namespace

SidebarViewController::SidebarViewController(QWidget* parent) : ui::Screen(parent) {}

SidebarViewController::~SidebarViewController()
{
    // The application's container lives for the run; test containers come and go.
    NotificationCenter::defaultCenter().removeObserver(this);
}

SidebarViewController* SidebarViewController::share()
{
    return shared().data();
}

QWidget* SidebarViewController::contentView() const
{
    return ui_ ? ui_->contentView : nullptr;
}

QWidget* SidebarViewController::navBackView() const
{
    return ui_ ? ui_->navBackView : nullptr;
}

void SidebarViewController::loadView()
{
    ui_ = std::make_unique<Ui::SidebarViewController>();
    ui_->setupUi(this);
    // Both areas cover the screen, the content in front.
    ui_->navBackView->setGeometry(rect());
    ui_->contentView->setGeometry(rect());
    ui_->contentView->raise();
    // The screens shown in the content fill it with opaque artwork: the side bars it covers are
    // not painted again under every repaint of a reading.
    ui_->contentView->setAttribute(Qt::WA_OpaquePaintEvent);
}

void SidebarViewController::resizeEvent(QResizeEvent* event)
{
    ui::Screen::resizeEvent(event);
    if (!ui_)
        return;
    ui_->navBackView->setGeometry(rect());
    ui_->contentView->resize(size());
    for (QWidget* area : {ui_->navBackView, ui_->contentView}) {
        for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(area->rect());
    }
}

void SidebarViewController::viewDidLoad()
{
    shared() = nullptr;
    observeMenu();
    shared() = this;
    sideBarShowing_ = false;
    currentTranslate_ = 0.0;
    addShadow(*ui_->contentView);
    installSideBars();
    if (!pan_)
        pan_ = new ui::PanGesture(*ui_->contentView, [this](ui::PanGesture& pan) { panInContentView(pan); });
}

void SidebarViewController::observeMenu()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, "NSHelp", [this](const Notification&) { pressHelp(); });
    center.addObserver(this, "NSMoreApp", [this](const Notification&) { pressMAVC(); });
    center.addObserver(this, "NSAbout", [this](const Notification&) { pressAVC(); });
    center.addObserver(this, "NSSettings", [this](const Notification&) { pressSettings(); });
}

// Drawn once and kept: an effect on the content would render and blur the whole screen again
// on every repaint of a reading.
void SidebarViewController::addShadow(QWidget& view)
{
    if (!shadow_)
        shadow_ = new ui::DropShadow(view, 6);
}

// Loading the menu installs the live screen in the content area and closes the side bars. The
// record list lies behind the content, unseen until its side bar opens, so it is built (its
// view loaded) and shown then (revealSideBar), not with the first screen; it is added last, so
// it lies in front until a direction is chosen. The menu is built now: its list is the first
// control of the window, which Qt gives the keyboard focus when the window opens.
void SidebarViewController::installSideBars()
{
    left_ = new LeftSideBarViewController();
    left_->setDelegate(this);
    right_ = new RightSideBarViewController();
    addChildScreen(left_);
    addChildScreen(right_);
    left_->view()->setGeometry(ui_->navBackView->rect());
    right_->setGeometry(ui_->navBackView->rect());
    ui::View::addSubview(*ui_->navBackView, *left_);
    right_->setParent(ui_->navBackView);
    right_->hide();
    left_->didMoveToParentScreen(this);
    right_->didMoveToParentScreen(this);
    coverFor(0);
    paintSideBarsFor(0);
}

// A side bar wholly behind the content is not painted (the first screen would otherwise draw
// the whole menu under it); it is painted from the moment it starts sliding into view.
void SidebarViewController::paintSideBarsFor(int direction)
{
    if (left_)
        left_->setUpdatesEnabled(direction == 1);
    if (right_)
        right_->setUpdatesEnabled(direction == 2);
}

void SidebarViewController::revealSideBar(ui::Screen& sideBar)
{
    if (!sideBar.isHidden())
        return;
    sideBar.show();
    if (hasAppeared())
        sideBar.notifyAppeared(false);
}

void SidebarViewController::coverFor(int direction)
{
    ui::Window::setCovered(*ui_->contentView, direction != 0);
    if (left_)
        ui::Window::setCovered(*left_, direction != 1);
    if (right_)
        ui::Window::setCovered(*right_, direction != 2);
}

bool SidebarViewController::escape()
{
    if (sideBarShowing_) {
        moveAnimationWithDirection(0, kSlideSeconds);
        return true;
    }
    return ui::Screen::escape();
}

void SidebarViewController::leftSideBarSelectWithController(ui::Screen* controller)
{
    if (auto* navigation = qobject_cast<ui::NavigationController*>(controller))
        navigation->setDelegate(this);
    if (!current_ && controller) {
        controller->setGeometry(ui_->contentView->rect());
        current_ = controller;
        addChildScreen(controller, ui_->contentView);
        controller->didMoveToParentScreen(this);
    } else if (controller && controller != current_) {
        QPointer<ui::Screen> old = current_;
        QPointer<ui::Screen> next = controller;
        controller->setGeometry(ui_->contentView->rect());
        old->willMoveToParentScreen(nullptr);
        addChildScreen(controller);
        ui::View::setUserInteractionEnabled(*this, false);
        transitionChild(old, controller, [this, old, next] {
            ui::View::setUserInteractionEnabled(*this, true);
            if (old)
                old->removeFromParentScreen();
            if (next) {
                next->didMoveToParentScreen(this);
                current_ = next;
            }
        });
    }
    // Closes at once, without waiting for a transition to end.
    showSideBarControllerWithDirection(0);
}

void SidebarViewController::rightSideBarSelectWithController(ui::Screen*) {}

void SidebarViewController::showSideBarControllerWithDirection(int direction)
{
    ui::Screen* sideBar = direction == 1 ? static_cast<ui::Screen*>(left_)
                          : direction == 2 ? static_cast<ui::Screen*>(right_)
                                           : nullptr;
    if (sideBar) {
        revealSideBar(*sideBar);
        sideBar->raise();
    }
    moveAnimationWithDirection(direction, kSlideSeconds);
}

// The live screen hears "NSHomeBackBg" (delivered at once) and changes its bar buttons before
// the content moves. Touches are off in both areas until the slide has ended, so a second tap
// cannot start a second slide.
void SidebarViewController::moveAnimationWithDirection(int direction, double duration)
{
    sideBarDirection = direction;
    QWidget* focused = QApplication::focusWidget();
    if (direction != 0 && focused && ui_->contentView->isAncestorOf(focused))
        focusBeforeSlide_ = focused;
    coverFor(direction);
    if (direction != 0)
        paintSideBarsFor(direction);
    NotificationCenter::defaultCenter().postNotificationName(kHomeBackNotification);
    ui::View::setUserInteractionEnabled(*ui_->contentView, false);
    ui::View::setUserInteractionEnabled(*ui_->navBackView, false);
    ui::ViewAnimation::translate(*ui_->contentView, QPointF(offsetFor(direction), 0.0), duration,
                                 [this, direction](bool) { finishSlide(direction); });
}

// Runs whether or not the slide ran to its end.
void SidebarViewController::finishSlide(int direction)
{
    ui::View::setUserInteractionEnabled(*ui_->contentView, true);
    ui::View::setUserInteractionEnabled(*ui_->navBackView, true);
    paintSideBarsFor(direction);
    if (direction != 0) {
        contentViewAddTapGestures();
        sideBarShowing_ = true;
    } else {
        delete tap_.data();
        sideBarShowing_ = false;
        QPointer<QWidget> before = std::exchange(focusBeforeSlide_, nullptr);
        if (before && before->isVisible() && !QApplication::focusWidget())
            before->setFocus(Qt::OtherFocusReason);
    }
    currentTranslate_ = ui::ViewAnimation::translation(*ui_->contentView).x();
}

void SidebarViewController::contentViewAddTapGestures()
{
    delete tap_.data();
    tap_ = new ui::TapGesture(*ui_->contentView, [this](ui::TapGesture& tap) { tapOnContentView(tap); });
}

void SidebarViewController::tapOnContentView(ui::TapGesture&)
{
    moveAnimationWithDirection(0, kSlideSeconds);
}

// Dragging over the content never moves it; the recogniser only marks the root of the stack.
void SidebarViewController::panInContentView(ui::PanGesture&) {}

void SidebarViewController::removepanGestureReconginzerWhileNavConPushed(bool remove)
{
    if (remove && pan_) {
        delete pan_.data();
    } else if (!remove && !pan_ && ui_) {
        pan_ = new ui::PanGesture(*ui_->contentView, [this](ui::PanGesture& pan) { panInContentView(pan); });
    }
}

void SidebarViewController::willShowScreen(ui::NavigationController&, ui::Screen&, bool) {}

void SidebarViewController::didShowScreen(ui::NavigationController& navigation, ui::Screen&, bool)
{
    removepanGestureReconginzerWhileNavConPushed(navigation.screens().size() >= 2);
}

void SidebarViewController::pressHelp()
{
    presentModal(new HelpViewController(), true);
}

void SidebarViewController::pressAVC()
{
    presentModal(new AboutViewController(), true);
}

// Built only when opened, so the first screen pays nothing for it. It lists the paired
// Bluetooth testers and the serial ports that `norvalis-cli testers` lists.
void SidebarViewController::pressSettings()
{
    const TesterChoice::Lister lister = [](std::string* problem) {
        std::vector<TesterChoice> choices;
        for (const TesterList::Tester& tester : TesterList::list(TesterList::kSerialFolder, problem))
            if (tester.kind == TesterList::Kind::Serial || tester.paired)
                choices.push_back({tester.name, tester.kind == TesterList::Kind::Serial ? tester.device : tester.address,
                                   tester.uri});
        return choices;
    };
    auto* settings = new SettingsViewController(lister);
    settings->setTeamPusher(teamPusher_);
    presentModal(settings, true);
}

void SidebarViewController::setTeamPusher(TeamPusher* pusher)
{
    teamPusher_ = pusher;
}

void SidebarViewController::pressMAVC()
{
    presentModal(new MoreAppsViewController(), true);
}

} // namespace norvalis
