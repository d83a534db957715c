#pragma once

namespace norvalis {

// The side bar on show: 0 none, 1 the left menu, 2 the record list. Written by the side-bar
// container on each slide and by the save form on saving; the live screen reads it for its bar
// button images. Declared here, the lowest layer that uses it.
extern int sideBarDirection;

} // namespace norvalis
