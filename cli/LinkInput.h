#pragma once

#include "frame/ReadingRecord.h"

#include <functional>
#include <string>
#include <vector>

namespace norvalis::cli {

// Runs the real link (accessory manager, session controller, link handler) over the accessories
// given as URIs (--accessory, repeatable) and hands every delivered record to onRecord, until
// `count` records were delivered (count < 0: until interrupted or every accessory has ended).
// Link states go to standard error. Returns the command's exit code.
int runAccessoryLink(const std::vector<std::string>& uris, long count,
                     const std::function<void(const ReadingRecord&)>& onRecord);

} // namespace norvalis::cli
