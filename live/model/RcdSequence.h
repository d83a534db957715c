#pragma once

#include <cstdint>

namespace norvalis {

// Program-wide state of the RCD Auto table (there is one live display). Zero at start.
// rcdStep: position in the sequence, counted in flagged readings (0..13).
// lastRcdSubFunc: rated trip current index of the last RCD Auto reading.
extern std::int32_t rcdStep;
extern std::int32_t lastRcdSubFunc;

// Back to the start state; registered with SharedState.
void resetRcdSequence();

} // namespace norvalis
