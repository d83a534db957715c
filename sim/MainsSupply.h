#pragma once

#include "frame/FrameBuilder.h"

namespace norvalis {

class SimRandom;

// The single-phase supply at the socket the tester is plugged into, in volts and hertz.
class MainsSupply {
public:
    static MainsSupply draw(SimRandom& random);
    // The same supply a moment later: each reading moves a little.
    MainsSupply jittered(SimRandom& random) const;
    double lineLine() const;
    // Puts the L-PE, N-PE, L-N triplet into value 3 and the voltage words and sets the indicator
    // bits for it. invertedSign: value 3 uses the loop/PFC sign convention.
    void writeTriplet(FrameParts& parts, bool linePeInValue3, bool invertedSign) const;

    double lineNeutral = 230.0;
    double linePe = 230.0;
    double neutralPe = 0.5;
    double frequency = 50.0;
};

} // namespace norvalis
