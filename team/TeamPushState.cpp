/*
 * Turns the push state's count and time into display texts.
 */
#include "team/TeamPushState.h"

namespace norvalis {

std::string TeamPushState::waitingText() const
{
    if (waiting == 0)
        return "nothing waiting";
    return std::to_string(waiting) + (waiting == 1 ? " record waiting" : " records waiting");
}

std::string TeamPushState::lastPushText() const
{
    // Without a time the label is dropped too.
    return lastPush.empty() ? std::string() : "last push " + lastPush;
}

} // namespace norvalis
