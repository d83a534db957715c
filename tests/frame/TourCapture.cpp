#include "tests/frame/TourCapture.h"

namespace norvalis::test {

namespace {
FrameParts frame(char function, std::array<std::uint8_t, 5> settings, std::array<FrameParts::Value, 4> values,
                std::uint8_t indicator = 0, std::uint8_t valueState = 0, std::uint8_t testState = 0)
{
    FrameParts parts;
    parts.function = function;
    parts.settings = settings;
    parts.values = values;
    parts.indicator = indicator;
    parts.valueState = valueState;
    parts.testState = testState;
    return parts;
}

FrameParts withVoltages(FrameParts parts, std::uint16_t a, std::uint16_t b)
{
    parts.voltageA = a;
    parts.voltageB = b;
    return parts;
}
} // namespace

std::vector<FrameParts> TourCapture::frames()
{
    std::vector<FrameParts> tour = {
        // Earth: 12.34 Ω and 3 mA; then zeroing on, no data in the second reading.
        frame('1', {0, 0, 0, 0, 0}, {{{1234, 0x02}, {3, 0x00}}}),
        frame('1', {0, 0, 0, 0x31, 0x31}, {{{56, 0x01}, {0, 0x00}}}, 0x08, 0x20),
        // Insulation: 500 V test, 1.25 GΩ at 512 V, beeper and lock on; then 125v overload.
        frame('2', {2, 1, 1, 10, 1}, {{{125, 0x12}, {512, 0x00}}}, 0x02),
        frame('2', {0, 0, 0, 0, 0}, {{{0, 0x00}, {0, 0x00}}}, 0, 0x01, 0x01),
        // Low-ohm: 0.38 Ω, 210 mA on the 2.0 Ω range, zeroed; then a negative reading.
        frame('3', {2, 1, 0, 1, 1}, {{{38, 0x02}, {210, 0x00}}}),
        frame('3', {0, 0, 0, 0, 0}, {{{5, 0x82}, {200, 0x00}}}, 0x80),
        // Voltage: below 5.0 V; 230.4 V at 50.0 Hz with the triplet; phase sequence 1.2.3.
        frame('4', {0, 0, 0, 0, 0}, {{{50, 0x01}, {0, 0x20}, {0, 0x00}, {0, 0x00}}}),
        withVoltages(frame('4', {0, 0, 0, 0, 0}, {{{2304, 0x11}, {500, 0x01}, {230, 0x00}, {0, 0x00}}}, 0x08), 231,
                     399),
        frame('4', {3, 0, 0, 0, 0}, {{{0, 0x30}, {500, 0x01}, {0, 0x00}, {0, 0x00}}}, 0x09),
        // Loop/PFC: 0.45 Ω, 512 A, L-PE; then above 200 Ω at Hi Amp, no third value.
        withVoltages(frame('5', {0, 0, 0, 0, 0}, {{{45, 0x02}, {512, 0x00}, {230, 0x80}, {50, 0x80}}}, 0x08), 1,
                     229),
        frame('5', {1, 1, 0, 1, 0}, {{{200, 0x80}, {0, 0x30}, {0, 0x00}, {50, 0x00}}}, 0x81, 0x40),
        // RCD single tests: X1 at 30 mA tripping at 25.3 ms; X1/2 beyond 300 ms; RAMP at 21 mA.
        withVoltages(frame('6', {2, 0, 0, 0, 1}, {{{253, 0x10}, {12, 0x01}, {230, 0x00}, {50, 0x00}}}, 0x0A), 0, 400),
        frame('6', {1, 2, 1, 1, 0}, {{{300, 0x80}, {0, 0x20}, {0, 0x00}, {50, 0x00}}}, 0x01, 0x80),
        frame('6', {5, 1, 2, 0, 0}, {{{210, 0x10}, {8, 0x01}, {0, 0x00}, {0, 0x00}}}, 0, 0, 0x06),
    };
    // RCD Auto: every step of the sequence, each with its own trip time.
    const std::uint8_t steps[] = {0, 1, 2, 3, 6, 7};
    for (const std::uint8_t step : steps)
        tour.push_back(frame('6', {0, 0, 0, 0, 1},
                             {{{static_cast<std::uint16_t>(150 + 37 * step), static_cast<std::uint8_t>(0x10 | step)},
                               {9, 0x01}, {0, 0x00}, {50, 0x00}}},
                             0, 0, 0x02));
    return tour;
}

std::vector<std::uint8_t> TourCapture::bytes()
{
    std::vector<std::uint8_t> all;
    for (const FrameParts& parts : frames()) {
        const auto frame = FrameBuilder::build(parts);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

std::string TourCapture::hexText()
{
    std::string text;
    for (const FrameParts& parts : frames())
        text += FrameBuilder::buildText(parts) + "\n";
    return text;
}

} // namespace norvalis::test
