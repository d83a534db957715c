/*
 * Models the readings of one single-phase supply and writes them into frames. draw() picks a
 * starting supply, jittered() returns a slightly moved copy from which the next step can be taken,
 * and writeTriplet() puts the three voltages into a frame.
 */
#include "sim/MainsSupply.h"

#include "sim/ReadingEncoder.h"
#include "sim/SimRandom.h"

#include <cmath>

namespace norvalis {

MainsSupply MainsSupply::draw(SimRandom& random)
{
    MainsSupply supply;
    supply.lineNeutral = random.uniform(221.0, 242.0);
    supply.neutralPe = random.uniform(0.2, 1.8);
    supply.linePe = supply.lineNeutral + random.uniform(-0.5, 1.5);
    supply.frequency = random.uniform(49.92, 50.08);
    return supply;
}

MainsSupply MainsSupply::jittered(SimRandom& random) const
{
    MainsSupply next = *this;
    const double swing = random.uniform(-0.4, 0.4);
    // Both line voltages take the same swing and so stay close together: with 0.3, 230.0 becomes
    // 230.3 and 231.0 becomes 231.3, give or take 0.1.
    next.lineNeutral += swing;
    next.linePe += swing + random.uniform(-0.1, 0.1);
    next.neutralPe = std::fmax(0.0, neutralPe + random.uniform(-0.05, 0.05));
    next.frequency += random.uniform(-0.01, 0.01);
    return next;
}

double MainsSupply::lineLine() const
{
    return lineNeutral * std::sqrt(3.0);
}

void MainsSupply::writeTriplet(FrameParts& parts, bool linePeInValue3, bool invertedSign) const
{
    const double inValue3 = linePeInValue3 ? linePe : neutralPe;
    const double inWordA = linePeInValue3 ? neutralPe : linePe;
    parts.values[2] = invertedSign ? ReadingEncoder::inverted(inValue3, 1) : ReadingEncoder::standard(inValue3, 0, 1);
    parts.voltageA = static_cast<std::uint16_t>(std::lround(inWordA));
    parts.voltageB = static_cast<std::uint16_t>(std::lround(lineNeutral));
    // Bits are only added, so indicator bits the caller set before stay.
    parts.indicator |= ReadingEncoder::kIndSupply;
    if (linePeInValue3)
        parts.indicator |= ReadingEncoder::kIndSupplyOrder;
}

} // namespace norvalis
