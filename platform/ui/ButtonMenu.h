#pragma once

#include "platform/ui/ButtonMenuDelegate.h"
#include "platform/ui/GuardedDelegate.h"
#include "platform/ui/Overlay.h"

#include <QStringList>

#include <vector>

class QPushButton;

namespace norvalis::ui {

// A modal column of titled buttons at the bottom of the window, one of them the cancel button
// (set apart below the others). A tap puts the menu away and reports the button's index.
// Shown, its first button has the keyboard; Tab moves down the buttons, Escape cancels.
// The menu can be shown again; it is deleted with its owner (or with the window).
class ButtonMenu : public Overlay {
    Q_OBJECT
public:
    ButtonMenu(const QStringList& titles, int cancelIndex, ButtonMenuDelegate* delegate,
               QObject* owner);

    void showMenu();
    void hideMenu();

    int cancelIndex() const { return cancelIndex_; }
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    QPushButton* button(int index) const;
    // The same as a tap on that button.
    void tapButton(int index);
    // Escape: the cancel button.
    void cancel() override { tapButton(cancelIndex_); }

private:
    std::vector<QPushButton*> buttons_;
    int cancelIndex_;
    GuardedDelegate<ButtonMenuDelegate> delegate_;
};

} // namespace norvalis::ui
