#pragma once

namespace norvalis {

namespace ui {
class Window;
}

// What the window adds for the desktop it runs on: the application's icon and Ctrl+Q to
// quit. Closing the window quits too (Qt's default for the last window).
class DesktopWindow {
public:
    // Starts drawing the icon's sizes on a thread of its own, so that the first screen is built
    // meanwhile; the next apply() takes them (waiting for the drawing to end).
    static void prepare();
    static void apply(ui::Window& window);
};

} // namespace norvalis
