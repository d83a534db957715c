#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace norvalis::ui {

class NavigationController;

// A screen: a view (the Screen widget itself) with its life-cycle.
// - loadView() then viewDidLoad() run once, before the screen is first shown, or earlier when
//   view() is first asked (never call view() from a constructor: the overrides do not run yet).
//   A screen with an interface description (resources/ui/<ClassName>.ui, compiled by AUTOUIC
//   in the screen's target into ui_<ClassName>.h) applies it in loadView(): `ui_.setupUi(this);`
//   so its views exist before viewDidLoad().
// - viewDidAppear() runs each time the screen has been shown: as the window's root when the
//   window is shown, when presented, when the screen it presented is dismissed, and as a child
//   when its parent appears (children are told after their parent).
// A new screen takes the main screen's size.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    // The screen's view (itself), loaded first if it is not yet.
    QWidget* view();
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded_; }

    // Shows `screen` over the whole window above everything presented so far and takes
    // ownership of it; it is deleted (later) when dismissed. A screen presents at most one:
    // presenting while one is presented logs and deletes the new screen. Animated: a short
    // slide up (instant when ViewAnimation is disabled, as in tests).
    void presentModal(Screen* screen, bool animated);
    // Closes the screen this one presents (with all it presents in turn); when it presents
    // none, closes the presented screen this one belongs to (itself or its container).
    // The screen uncovered gets viewDidAppear.
    void dismissModal(bool animated);
    Screen* presentedScreen() const { return presented_.data(); }
    Screen* presentingScreen() const { return presenting_.data(); }

    // Containment. The child is owned by this screen (through its widget parent). With a
    // `container` the child's view is put into it, filling it. A child added to a screen that
    // has appeared appears at once.
    void addChildScreen(Screen* child, QWidget* container = nullptr);
    // Detaches from the parent, hides the view and deletes the screen later.
    void removeFromParentScreen();
    Screen* parentScreen() const { return parent_.data(); }
    const std::vector<Screen*>& childScreens() const { return children_; }
    // Puts child `to` in the place (widget parent and frame) of child `from` and hides `from`'s
    // view, then calls `completion` later on the main loop (where the caller removes `from`).
    // Both must be children of this screen.
    void transitionChild(Screen* from, Screen* to, std::function<void()> completion);
    // Hooks around containment changes; the defaults do nothing. addChildScreen() calls
    // willMoveToParentScreen(this) and removeFromParentScreen() didMoveToParentScreen(nullptr);
    // the caller tells the child didMoveToParentScreen(this) once its view is in place.
    virtual void willMoveToParentScreen(Screen* parent);
    virtual void didMoveToParentScreen(Screen* parent);

    // Escape pressed while this screen is in front: its shown child screens are asked first
    // (the last added first); then what the screen does itself, which by default is nothing.
    // Screens with a back button go back. true when something took it.
    virtual bool escape();

    // The navigation controller this screen is in, or nullptr.
    NavigationController* navigationController() const;

    void setTitle(const QString& title) { title_ = title; }
    QString title() const { return title_; }

    // Runs viewDidAppear on this screen and its shown children (used by Window and the
    // containers; screens do not call it themselves).
    void notifyAppeared(bool animated);
    bool hasAppeared() const { return appeared_; }

protected:
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewDidAppear(bool animated);

    void showEvent(QShowEvent* event) override;

private:
    void closePresented(bool animated);
    void detachChild(Screen* child);

    bool loaded_ = false;
    bool appeared_ = false;
    QPointer<Screen> presented_;
    QPointer<Screen> presenting_;
    QPointer<Screen> parent_;
    std::vector<Screen*> children_;
    QString title_;
};

} // namespace norvalis::ui
