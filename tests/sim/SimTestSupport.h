#pragma once

#include "frame/ReadingRecord.h"
#include "sim/SimulatedTester.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace norvalis::test {

ReadingRecord decode(const std::uint8_t* bytes);
ReadingRecord decode(const SimulatedTester::Frame& frame);

// The Qt application object of the test program, made on first use.
void ensureApplication();

// Runs the Qt event loop (creating the application object once) until the condition holds or
// a generous deadline passes; returns the condition.
bool waitUntil(const std::function<bool()>& condition);

// The first `count` frames of a scenario, as bytes.
std::vector<std::uint8_t> simulatedBytes(const std::string& scenario, std::uint32_t seed, std::size_t count);

// The index of the first frame of `reference` from which the complete frames of `received`
// follow one another unchanged; -1 when they are not such a run (or hold no complete frame).
long matchRun(const std::vector<std::uint8_t>& received, const std::vector<std::uint8_t>& reference);

} // namespace norvalis::test
