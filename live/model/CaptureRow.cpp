/*
 * Maps a column tag to the matching text; the static empty string keeps the returned reference
 * valid for other tags.
 */
#include "live/model/CaptureRow.h"

namespace norvalis {

const std::string& CaptureRow::column(int tag) const
{
    static const std::string none;
    switch (tag) {
    case 1: return dataName;
    case 2: return function;
    case 3: return parameters;
    case 4: return result;
    case 5: return dateTime;
    case 6: return comments;
    default: return none;
    }
}

} // namespace norvalis
