#pragma once

#include "storage/MeasureData.h"

#include <array>
#include <string>
#include <vector>

namespace norvalis {

// The rows of the measurement detail: a title and a value each, and the row height that lets
// six rows fill the screen below its bar. Widget-free.
class MeasureDetail {
public:
    struct Row {
        std::string FunName;  // the row title
        std::string DataName; // the value text
    };
    static constexpr std::array<const char*, 6> kTitles = {"Data Name", "Function", "Parameters",
                                                           "Result",    "Date Time", "Comments"};
    static constexpr int kBarHeight = 46;
    // The comments of a capture nobody commented: the Comments row shows a blank.
    static constexpr const char* kBlankComments = " ";

    // The value of row `index` (0-5) for a measurement.
    static std::string value(const MeasureData& measure, int index);
    // (screen height - 46) / 6, rounded to the nearest integer, a half to the even neighbour.
    static int cellHeight(double screenHeight);
};

} // namespace norvalis
