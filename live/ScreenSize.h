#pragma once

namespace norvalis {

// The main screen's size in points, stored by the live screen when it loads; the session table
// and the record report lay themselves out by it.
extern float screenHeight;
extern float screenWidth;

} // namespace norvalis
