/*
 * Keeps one process-wide function pointer, null until provide() sets it; a later call replaces it.
 */
#include "cli/AccessoryLink.h"

namespace norvalis::cli {

namespace {
AccessoryLink::Run link = nullptr;
} // namespace

bool AccessoryLink::provide(Run run)
{
    link = run;
    return true;
}

AccessoryLink::Run AccessoryLink::provided()
{
    return link;
}

} // namespace norvalis::cli
