#include "live/model/RcdSequence.h"

namespace norvalis {

std::int32_t rcdStep = 0;
std::int32_t lastRcdSubFunc = 0;

void resetRcdSequence()
{
    rcdStep = 0;
    lastRcdSubFunc = 0;
}

} // namespace norvalis
