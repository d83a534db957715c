/*
 * Both shared ids start at 0, and a reset registered during static initialization puts them back
 * to 0.
 */
#include "history/HistorySelection.h"

#include "platform/SharedState.h"

namespace norvalis {

std::int64_t selectedRecordId = 0;
std::int64_t selectedDataId = 0;

namespace {
void resetSelection()
{
    selectedRecordId = 0;
    selectedDataId = 0;
}

[[maybe_unused]] const bool kResetRegistered = SharedState::registerReset(&resetSelection);
} // namespace

} // namespace norvalis
