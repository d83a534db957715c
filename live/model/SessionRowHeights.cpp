#include "live/model/SessionRowHeights.h"

#include "live/model/SessionTableLayout.h"

namespace norvalis {

float SessionRowHeights::heightOf(std::size_t index, const CaptureRow& row)
{
    if (index < known_.size()) {
        const Known& known = known_[index];
        if (known.parameters == row.parameters && known.result == row.result)
            return known.height;
    } else {
        known_.resize(index + 1);
    }
    Known& known = known_[index];
    known.parameters = row.parameters;
    known.result = row.result;
    known.height = SessionTableLayout::getCellHeight(row.parameters, row.result);
    return known.height;
}

void SessionRowHeights::keepFirst(std::size_t count)
{
    if (count < known_.size())
        known_.resize(count);
}

} // namespace norvalis
