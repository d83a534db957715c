#include "live/SideBarDirection.h"

namespace norvalis {

int sideBarDirection = 0;

} // namespace norvalis
