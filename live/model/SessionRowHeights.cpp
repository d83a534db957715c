/*
 * Finds a row's height by index and lays out text only when two caches miss: the row's own texts,
 * then the last text measured.
 */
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
    QString measured = SessionTableLayout::measuredText(row.parameters, row.result);
    // An empty text compares equal to the initial null QString, so without the null test a first
    // empty row would get height 0.
    if (measured != lastMeasured_ || lastMeasured_.isNull()) {
        lastHeight_ = SessionTableLayout::heightFor(measured);
        lastMeasured_ = std::move(measured);
    }
    known.height = lastHeight_;
    return known.height;
}

void SessionRowHeights::keepFirst(std::size_t count)
{
    if (count < known_.size())
        known_.resize(count);
}

} // namespace norvalis
