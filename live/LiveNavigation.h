#pragma once

namespace norvalis {

namespace ui {
class Screen;
}

// What the live screen opens but does not own. The side-bar container, the save form and the
// connection help live in higher layers; the application installs an implementation at
// start-up, so this layer never includes them. With none installed (tests, or before the
// container exists) the screen behaves as when the shared container is not yet available.
class LiveNavigation {
public:
    virtual ~LiveNavigation() = default;

    // The shared container's showSideBarControllerWithDirection(direction): 1 the left menu,
    // 2 the record list. False when there is no shared container to answer it.
    virtual bool showSideBarControllerWithDirection(int direction) = 0;
    // Creates a new save form and presents it modally over `over`, animated.
    virtual void presentSaveForm(ui::Screen& over) = 0;
    // Creates the Bluetooth connection help and presents it modally over `over`, animated.
    virtual void presentConnectionHelp(ui::Screen& over) = 0;

    // The installed navigation, or nullptr. The caller keeps ownership and uninstalls
    // (install(nullptr)) before it goes away.
    static LiveNavigation* installed();
    static void install(LiveNavigation* navigation);
};

} // namespace norvalis
