#pragma once

#include "frame/FrameParts.h"

#include <cstdint>

namespace norvalis::test {

// Frames of finished tests, built part by part, for the judge's cases.
class Frames {
public:
    // Insulation at test-voltage index 0..3 (125, 250, 500, 1000 V); unit code 0 MΩ, else GΩ.
    static FrameParts insulation(std::uint8_t voltage, std::uint16_t raw, unsigned decimals, unsigned unitCode = 0);
    // An RCD test: mode 1..5 (X1/2, X1, X2, X5, RAMP), type 0..3 (AC G, AC S, DC G, DC S), rated
    // index; one decimal when tenths; ">" when bound; unit 0 ms, 1 mA.
    static FrameParts rcd(std::uint8_t mode, std::uint8_t type, std::uint16_t raw, bool tenths = false,
                         bool bound = false, std::uint8_t rated = 0);
    // One step (0..7) of an RCD Auto sequence, flagged as the tester flags the whole sequence.
    static FrameParts rcdAuto(std::uint8_t type, unsigned step, std::uint16_t raw, bool bound = false,
                             std::uint8_t rated = 0);
    static FrameParts earth(std::uint16_t raw, unsigned decimals);
    static FrameParts lowOhm(std::uint16_t raw, unsigned decimals);
    // Voltage at mode 0..3 (L-PE, N-PE, L-N, Phase); unit code 1 "V", 0 "V" as "<".
    static FrameParts voltage(std::uint8_t mode, std::uint16_t raw, unsigned decimals, unsigned unitCode = 1);
    // Loop at mode 0 L-PE / 1 L-N: Zs in ohms (unit code 0) and the fault current in kA.
    static FrameParts loop(std::uint8_t mode, std::uint16_t zsRaw, unsigned zsDecimals,
                          std::uint16_t pfcRaw = 0, unsigned pfcDecimals = 0);

    static void noData(FrameParts& parts, int valueNumber);
    static void overload(FrameParts& parts, int valueNumber);

    static constexpr std::uint8_t kResult = 0x04; // test-state bit 2
};

} // namespace norvalis::test
