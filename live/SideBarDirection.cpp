/*
 * Holds the shared side-bar value and registers a function that sets it back to 0.
 */
#include "live/SideBarDirection.h"

#include "platform/SharedState.h"

namespace norvalis {

int sideBarDirection = 0;

namespace {
void resetSideBarDirection()
{
    sideBarDirection = 0;
}

[[maybe_unused]] const bool kResetRegistered = SharedState::registerReset(&resetSideBarDirection);
} // namespace

} // namespace norvalis
