#pragma once

#include "frame/FrameBuilder.h"

#include <cstddef>
#include <cstdint>

namespace norvalis {

// Turns what the simulated tester displays into frame fields: numbers with their status bytes,
// the no-data and overload bits, and the named bits of the indicator and test-state bytes.
class ReadingEncoder {
public:
    // Positions of the setting bytes B3..B7 in FrameParts::settings.
    static constexpr std::size_t kB3 = 0, kB4 = 1, kB5 = 2, kB6 = 3, kB7 = 4;

    static constexpr std::uint8_t kIndSupplyOrder = 0x01; // value 3 is L-PE, word A is N-PE
    static constexpr std::uint8_t kIndSupply = 0x08;      // supply voltages present (earth: beeper)
    static constexpr std::uint8_t kIndZero = 0x20;        // zeroing (insulation, RCD)
    static constexpr std::uint8_t kIndWarn = 0x80;        // warning (loop/PFC, RCD: also beeper)

    static constexpr std::uint8_t kTstAlarm = 0x01;
    static constexpr std::uint8_t kTstRunning = 0x02;     // RCD test in progress
    static constexpr std::uint8_t kTstResult = 0x04;

    // |value| rounded to `decimals`, with the sign bit when it is negative (and not shown as 0).
    static FrameParts::Value standard(double value, unsigned unitCode, unsigned decimals);
    // |value| rounded to `decimals`, with status bit 7 set as given (a bound mark in some functions).
    static FrameParts::Value marked(double value, unsigned unitCode, unsigned decimals, bool bit7);
    // Loop/PFC voltages: status bit 7 set means positive.
    static FrameParts::Value inverted(double value, unsigned decimals);
    // The RCD main reading: unit in bits 6-5, one decimal in bit 4, the Auto step in bits 3-0.
    static FrameParts::Value rcdMain(double value, unsigned unitCode, bool oneDecimal, unsigned step,
                                    bool bound);
    // The most decimals (up to maxDecimals) that keep the displayed number within four digits.
    static unsigned decimalsFor(double magnitude, unsigned maxDecimals);

    // valueNumber is 1..4.
    static void setNoData(FrameParts& parts, int valueNumber);
    static void setOverload(FrameParts& parts, int valueNumber);

private:
    static std::uint16_t rawNumber(double magnitude, unsigned decimals);
};

} // namespace norvalis
