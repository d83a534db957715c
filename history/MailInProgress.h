#pragma once

namespace norvalis {

// Set when "Email" is chosen with a network at hand, cleared by the CSV and PDF exports; shared
// by every report screen of the run. While it is set, "OK" on a report's alert closes what the
// report presents (the composer), or the report itself.
extern bool mailInProgress;

} // namespace norvalis
