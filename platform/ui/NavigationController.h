#pragma once

#include "platform/ui/Screen.h"

#include <vector>

namespace norvalis::ui {

class Button;
class Label;
class NavigationDelegate;

// A stack of screens with a 44-point bar (title of the top screen, a "Back" button from the
// second screen on) that can be hidden. The screens are its children; the top one fills the
// area below the bar (the whole screen while the bar is hidden).
class NavigationController : public Screen {
    Q_OBJECT
public:
    explicit NavigationController(Screen* root, QWidget* parent = nullptr);

    void pushScreen(Screen* screen, bool animated);
    // Removes the top screen (deleted later) unless it is the root; false when nothing popped.
    bool popScreen(bool animated);
    const std::vector<Screen*>& screens() const { return stack_; }
    Screen* topScreen() const;

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const { return barHidden_; }

    void setDelegate(NavigationDelegate* delegate) { delegate_ = delegate; }
    NavigationDelegate* delegate() const { return delegate_; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTop();
    void tellDelegate(bool animated);

    std::vector<Screen*> stack_;
    QWidget* bar_ = nullptr;
    Label* barTitle_ = nullptr;
    Button* back_ = nullptr;
    NavigationDelegate* delegate_ = nullptr;
    bool barHidden_ = false;
    bool shownOnce_ = false;
};

} // namespace norvalis::ui
