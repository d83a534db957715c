/*
 * Keeps a duplicate-free list of reset functions and runs them on request.
 */
#include "platform/SharedState.h"

#include <algorithm>
#include <vector>

namespace norvalis {

namespace {
std::vector<SharedState::Reset>& resets()
{
    // Built on first use, so modules can register during static initialisation in any order.
    static std::vector<SharedState::Reset> registered;
    return registered;
}
} // namespace

bool SharedState::registerReset(Reset reset)
{
    if (std::find(resets().begin(), resets().end(), reset) == resets().end())
        resets().push_back(reset);
    return true;
}

void SharedState::resetAll()
{
    for (const Reset reset : resets())
        reset();
}

} // namespace norvalis
