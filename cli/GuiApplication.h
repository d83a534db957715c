#pragma once

#include <QGuiApplication>

#include <memory>

namespace norvalis::cli {

// Fonts and PDF drawing need a GUI application; the commands that draw make one, off-screen so
// that no display is needed.
class GuiApplication {
public:
    // A new application, or nothing when one runs already.
    static std::unique_ptr<QGuiApplication> ensure();
};

} // namespace norvalis::cli
