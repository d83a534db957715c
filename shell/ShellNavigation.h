#pragma once

#include "live/LiveNavigation.h"

namespace norvalis {

// What the live screen opens, filled in by the application: the shared side-bar container, the
// save form and the Bluetooth connection help. Installed for as long as it lives.
class ShellNavigation : public LiveNavigation {
public:
    ShellNavigation();
    ~ShellNavigation() override;
    ShellNavigation(const ShellNavigation&) = delete;
    ShellNavigation& operator=(const ShellNavigation&) = delete;

    bool showSideBarControllerWithDirection(int direction) override;
    void presentSaveForm(ui::Screen& over) override;
    void presentConnectionHelp(ui::Screen& over) override;
};

} // namespace norvalis
