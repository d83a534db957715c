#pragma once

namespace norvalis::ui {

class NavigationController;
class Screen;

// Told about each screen a navigation controller shows (its root when it appears, and after
// every push and pop).
class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;
    virtual void willShowScreen(NavigationController& navigation, Screen& screen, bool animated);
    virtual void didShowScreen(NavigationController& navigation, Screen& screen, bool animated);
};

} // namespace norvalis::ui
