/*
 * Turns a label into its name by using the enum value as an array index.
 */
#include "live/model/DisplayLabel.h"

#include <array>

namespace norvalis {

namespace {
// Keep the enum's order: D2Unit has the value 3 and so reads the fourth name here.
constexpr std::array<std::string_view, kDisplayLabelCount> kNames = {
    "D1Value", "D1Unit", "D2Value", "D2Unit",
    "RCD1Value", "RCD2Value", "RCD3Value", "RCD4Value", "RCD5Value", "RCD6Value",
    "RCD1Row", "RCD2Row", "RCD3Row", "RCD4Row", "RCD5Row", "RCD6Row",
    "RCD1Angle", "RCD2Angle", "RCD3Angle", "RCD4Angle", "RCD5Angle", "RCD6Angle",
    "RCD1Unit", "RCD2Unit", "RCD3Unit", "RCD4Unit", "RCD5Unit", "RCD6Unit",
};
} // namespace

std::string_view displayLabelName(DisplayLabel label)
{
    return kNames[static_cast<std::size_t>(label)];
}

} // namespace norvalis
