#pragma once

#include "frame/ReadingRecord.h"

#include <string>

namespace norvalis::test {

// Readings of each function with the texts the decoder gives them (see the decoder tests for
// the frames behind them); the values are distinct so a swapped field shows.
ReadingRecord earthReading();
ReadingRecord insulationReading();
ReadingRecord lowOhmReading(bool zeroed);
ReadingRecord voltageReading();
ReadingRecord loopReading();
ReadingRecord rcdSingleReading();
// One RCD Auto reading: test flag, main reading text, rated current index.
ReadingRecord rcdAutoReading(bool test, const std::string& value, int ratedCurrent = 0);
ReadingRecord withAlarm(ReadingRecord record);

} // namespace norvalis::test
