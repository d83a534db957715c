#pragma once

namespace norvalis::ui {

class ButtonMenu;

// Told which button of a button menu was tapped (the cancel button included), after the menu
// has been put away.
class ButtonMenuDelegate {
public:
    virtual ~ButtonMenuDelegate() = default;
    virtual void clickedButtonAtIndex(ButtonMenu& menu, int buttonIndex) = 0;
};

} // namespace norvalis::ui
