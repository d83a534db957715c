#pragma once

namespace norvalis {

namespace ui {
class Screen;
}

// What the left menu asks of the side-bar container.
class SideBarSelectDelegate {
public:
    virtual ~SideBarSelectDelegate() = default;
    // Installs `controller` as the content (nullptr or the installed one: no change), then
    // closes the side bars.
    virtual void leftSideBarSelectWithController(ui::Screen* controller) = 0;
    virtual void rightSideBarSelectWithController(ui::Screen* controller) = 0;
    // 0 closes the side bars, 1 shows the left menu, 2 the record list.
    virtual void showSideBarControllerWithDirection(int direction) = 0;
};

} // namespace norvalis
