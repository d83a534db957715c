#include "history/HistorySelection.h"

namespace norvalis {

int selectedRecordId = 0;
int selectedDataId = 0;

} // namespace norvalis
