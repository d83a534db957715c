#include "shell/WindowScale.h"

#include "shell/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace norvalis {

double WindowScale::fitting(double availableHeight, double windowHeight)
{
    if (!(availableHeight > 0) || !(windowHeight > 0))
        return 1.0;
    const double fits = kShareOfScreen * availableHeight / windowHeight;
    // A hair of tolerance, so a factor that fits exactly is not lost to rounding.
    return std::max(1.0, std::floor(fits / kStep + 1e-9) * kStep);
}

std::optional<double> WindowScale::parse(std::string_view text)
{
    return decimalWithin(text, kMinFactor, kMaxFactor);
}

} // namespace norvalis
