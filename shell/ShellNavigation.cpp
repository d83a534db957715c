/*
 * Opens side bars, the save form and the connection help for the live screen, through the object
 * its constructor registers with LiveNavigation.
 */
#include "shell/ShellNavigation.h"

#include "history/SaveDataViewController.h"
#include "shell/BluetoothConnectionHelpViewController.h"
#include "shell/SidebarViewController.h"

namespace norvalis {

ShellNavigation::ShellNavigation()
{
    LiveNavigation::install(this);
}

ShellNavigation::~ShellNavigation()
{
    // Another instance may have installed itself since; clearing the pointer regardless would
    // unhook that one.
    if (LiveNavigation::installed() == this)
        LiveNavigation::install(nullptr);
}

bool ShellNavigation::showSideBarControllerWithDirection(int direction)
{
    SidebarViewController* container = SidebarViewController::share();
    // With no container loaded nothing slides, and false tells the caller so.
    if (!container)
        return false;
    container->showSideBarControllerWithDirection(direction);
    return true;
}

void ShellNavigation::presentSaveForm(ui::Screen& over)
{
    over.presentModal(new SaveDataViewController(), true);
}

void ShellNavigation::presentConnectionHelp(ui::Screen& over)
{
    over.presentModal(new BluetoothConnectionHelpViewController(), true);
}

} // namespace norvalis
