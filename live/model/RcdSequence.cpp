/*
 * Defines the two RCD Auto globals and, during static initialisation, registers the function that
 * zeroes both.
 */
#include "live/model/RcdSequence.h"

#include "platform/SharedState.h"

namespace norvalis {

std::int32_t rcdStep = 0;
std::int32_t lastRcdSubFunc = 0;

void resetRcdSequence()
{
    rcdStep = 0;
    lastRcdSubFunc = 0;
}

namespace {
[[maybe_unused]] const bool kResetRegistered = SharedState::registerReset(&resetRcdSequence);
} // namespace

} // namespace norvalis
