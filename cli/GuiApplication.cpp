/*
 * Creates the Qt GUI application when none exists, off-screen unless the environment names a
 * platform.
 */
#include "cli/GuiApplication.h"

namespace norvalis::cli {

std::unique_ptr<QGuiApplication> GuiApplication::ensure()
{
    if (QCoreApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because Qt requires argc and argv to outlive the application.
    static int argc = 1;
    static char name[] = "norvalis-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace norvalis::cli
