/*
 * Holds one process-wide pointer, null at first, that install overwrites without deleting the old
 * target.
 */
#include "live/LiveNavigation.h"

namespace norvalis {

namespace {
LiveNavigation* current = nullptr;
}

LiveNavigation* LiveNavigation::installed()
{
    return current;
}

void LiveNavigation::install(LiveNavigation* navigation)
{
    current = navigation;
}

} // namespace norvalis
