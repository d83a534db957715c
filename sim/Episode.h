#pragma once

#include "frame/FrameBuilder.h"

#include <vector>

namespace norvalis {

// What the tester shows during one use of a function (idle, testing, result), frame by frame.
using Episode = std::vector<FrameParts>;

} // namespace norvalis
