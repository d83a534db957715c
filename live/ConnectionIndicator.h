#pragma once

#include <functional>

class QWidget;

namespace norvalis {

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The link state in the live screen's display panel: while no tester is connected, "Not
// Connected" with the "Help" button and the lightning at both sides of the panel still; while
// one is, the lightning runs and the message and the button are gone.
class ConnectionIndicator {
public:
    // Adds the help button (a tap calls `help`) and the connection message to `screen`.
    ConnectionIndicator(QWidget& screen, std::function<void()> help);
    // Adds the two lightning animations, stopped.
    void initAnimation();
    // Shows link state 1 (connected) or 0 (not connected); another state leaves what shows. Every
    // state is logged and kept under "bluestate".
    void viewStatus(int state);

    // The link state last given to viewStatus.
    int shownState() const { return shownState_; }
    ui::Label* lblNoCon() const { return lblNoCon_; }
    ui::Button* btnHelp() const { return btnHelp_; }
    ui::ImageView* leftAnimaImg() const { return leftAnimaImg_; }
    ui::ImageView* rightAnimaImg() const { return rightAnimaImg_; }

private:
    // One side's lightning at x, cycling through its six frames once a second without end.
    ui::ImageView* addLightning(double x, char side);

    QWidget& screen_;
    ui::Label* lblNoCon_ = nullptr;
    ui::Button* btnHelp_ = nullptr;
    ui::ImageView* leftAnimaImg_ = nullptr;
    ui::ImageView* rightAnimaImg_ = nullptr;
    int shownState_ = 0;
};

} // namespace norvalis
