#pragma once

#include "platform/ui/NavigationDelegate.h"
#include "platform/ui/PanGesture.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGesture.h"
#include "shell/SideBarSelectDelegate.h"

#include <QPointer>

#include <memory>

namespace Ui {
class SidebarViewController;
}

namespace norvalis {

class LeftSideBarViewController;
class RightSideBarViewController;
class TeamPusher;
namespace ui {
class DropShadow;
}

// The root screen: the content area (the live screen in a navigation controller with a hidden
// bar) in front of the side-bar area, which holds the left menu and the record list (built
// when it first opens). Showing a
// side bar slides the whole content area 270 points aside; while one is open a tap on the
// visible strip of the content slides it back. The menu's notifications become modal screens.
class SidebarViewController : public ui::Screen,
                              public SideBarSelectDelegate,
                              public ui::NavigationDelegate {
    Q_OBJECT
public:
    // How far the content slides for each direction, in points.
    static constexpr double kSlide = 270.0;
    static constexpr double kSlideSeconds = 0.3;

    explicit SidebarViewController(QWidget* parent = nullptr);
    ~SidebarViewController() override;

    // The container whose view has loaded last, or nullptr before that (and once it is gone).
    static SidebarViewController* share();

    // SideBarSelectDelegate.
    void leftSideBarSelectWithController(ui::Screen* controller) override;
    void rightSideBarSelectWithController(ui::Screen* controller) override;
    void showSideBarControllerWithDirection(int direction) override;

    void moveAnimationWithDirection(int direction, double duration);
    void contentViewAddTapGestures();
    void tapOnContentView(ui::TapGesture& recognizer);
    void panInContentView(ui::PanGesture& recognizer);
    void removepanGestureReconginzerWhileNavConPushed(bool remove);

    // NavigationDelegate.
    void willShowScreen(ui::NavigationController& navigation, ui::Screen& screen, bool animated) override;
    void didShowScreen(ui::NavigationController& navigation, ui::Screen& screen, bool animated) override;

    // Escape while a side bar is open slides it back.
    bool escape() override;

    // Handlers of "NSHelp", "NSAbout", "NSMoreApp" and "NSSettings".
    void pressHelp();
    void pressAVC();
    void pressMAVC();
    void pressSettings();
    // The window's pushes to the team database, handed to the Settings screen it opens.
    void setTeamPusher(TeamPusher* pusher);

    QWidget* contentView() const;
    QWidget* navBackView() const;
    LeftSideBarViewController* leftSideBarViewController() const { return left_; }
    RightSideBarViewController* rightSideBarViewController() const { return right_; }
    ui::Screen* currentMainController() const { return current_; }
    ui::TapGesture* tapGestureRecognizer() const { return tap_; }
    ui::PanGesture* panGestureRecognizer() const { return pan_; }
    bool sideBarShowing() const { return sideBarShowing_; }
    double currentTranslate() const { return currentTranslate_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void observeMenu();
    void addShadow(QWidget& view);
    void installSideBars();
    // Builds and shows a side bar the first time it opens.
    void revealSideBar(ui::Screen& sideBar);
    // Paints only the side bar of `direction`.
    void paintSideBarsFor(int direction);
    void finishSlide(int direction);
    // Tab reaches only the side bar that is open, or the content while none is.
    void coverFor(int direction);

    std::unique_ptr<Ui::SidebarViewController> ui_;
    QPointer<ui::Screen> current_;
    QPointer<ui::TapGesture> tap_;
    QPointer<ui::PanGesture> pan_;
    QPointer<ui::DropShadow> shadow_;
    // The control that had the keyboard when a side bar opened; it has it again on closing.
    QPointer<QWidget> focusBeforeSlide_;
    bool sideBarShowing_ = false;
    double currentTranslate_ = 0.0;
    QPointer<TeamPusher> teamPusher_;
    LeftSideBarViewController* left_ = nullptr;
    RightSideBarViewController* right_ = nullptr;
};

} // namespace norvalis
