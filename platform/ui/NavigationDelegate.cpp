/*
 * Empty defaults let a delegate override only the notices it needs.
 */
#include "platform/ui/NavigationDelegate.h"

namespace norvalis::ui {

void NavigationDelegate::willShowScreen(NavigationController&, Screen&, bool) {}
void NavigationDelegate::didShowScreen(NavigationController&, Screen&, bool) {}

} // namespace norvalis::ui
