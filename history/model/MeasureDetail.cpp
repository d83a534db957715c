#include "history/model/MeasureDetail.h"

#include <cmath>

namespace norvalis {

std::string MeasureDetail::value(const MeasureData& measure, int index)
{
    switch (index) {
    case 0:
        return measure.dataName();
    case 1:
        return measure.function();
    case 2:
        return measure.parameters();
    case 3:
        return measure.result();
    case 4:
        return measure.dateTime();
    default:
        return measure.comments().empty() ? std::string(kBlankComments) : measure.comments();
    }
}

int MeasureDetail::cellHeight(double screenHeight)
{
    // The default floating-point rounding mode rounds a half to the even neighbour.
    return static_cast<int>(std::lrint((screenHeight - kBarHeight) / 6.0));
}

} // namespace norvalis
