/*
 * Defines the shared screen size, which stays zero until it is stored.
 */
#include "live/ScreenSize.h"

namespace norvalis {

float screenHeight = 0.0f;
float screenWidth = 0.0f;

} // namespace norvalis
