#include "history/HistorySelection.h"

#include "platform/SharedState.h"

namespace norvalis {

int selectedRecordId = 0;
int selectedDataId = 0;

namespace {
void resetSelection()
{
    selectedRecordId = 0;
    selectedDataId = 0;
}

[[maybe_unused]] const bool kResetRegistered = SharedState::registerReset(&resetSelection);
} // namespace

} // namespace norvalis
