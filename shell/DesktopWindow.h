#pragma once

namespace norvalis {

namespace ui {
class Window;
}

// What the window adds for the desktop it runs on: the application's icon and Ctrl+Q to
// quit. Closing the window quits too (Qt's default for the last window).
class DesktopWindow {
public:
    static void apply(ui::Window& window);
};

} // namespace norvalis
