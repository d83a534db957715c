#pragma once

#include <cstdint>
#include <string_view>

namespace norvalis {

// The text labels of the live display that readings write or the capture texts read.
enum class DisplayLabel : std::uint8_t {
    D1Value, D1Unit, D2Value, D2Unit,
    RCD1Value, RCD2Value, RCD3Value, RCD4Value, RCD5Value, RCD6Value,
    RCD1Row, RCD2Row, RCD3Row, RCD4Row, RCD5Row, RCD6Row,
    RCD1Angle, RCD2Angle, RCD3Angle, RCD4Angle, RCD5Angle, RCD6Angle,
    RCD1Unit, RCD2Unit, RCD3Unit, RCD4Unit, RCD5Unit, RCD6Unit,
};

inline constexpr int kDisplayLabelCount = 28;
inline constexpr int kRcdRowCount = 6;

// The labels of RCD table row `row` (1..6).
constexpr DisplayLabel rcdValueLabel(int row) { return DisplayLabel(int(DisplayLabel::RCD1Value) + row - 1); }
constexpr DisplayLabel rcdRowLabel(int row) { return DisplayLabel(int(DisplayLabel::RCD1Row) + row - 1); }
constexpr DisplayLabel rcdAngleLabel(int row) { return DisplayLabel(int(DisplayLabel::RCD1Angle) + row - 1); }
constexpr DisplayLabel rcdUnitLabel(int row) { return DisplayLabel(int(DisplayLabel::RCD1Unit) + row - 1); }

// The label's name as the screen and the CLI call it ("D1Value", "RCD3Angle").
std::string_view displayLabelName(DisplayLabel label);

} // namespace norvalis
