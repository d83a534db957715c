#include "history/MailInProgress.h"

namespace norvalis {

bool mailInProgress = false;

} // namespace norvalis
