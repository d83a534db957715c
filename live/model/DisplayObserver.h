#pragma once

#include "live/model/DisplayLabel.h"

namespace norvalis {

// Told by the display model about each change it makes, so a screen updates only what changed.
class DisplayObserver {
public:
    virtual ~DisplayObserver() = default;
    // The label's text or visibility changed.
    virtual void labelChanged(DisplayLabel label) = 0;
    // The highlighted function label changed: 1..6 for fun1..fun6, 0 for none.
    virtual void highlightChanged(int functionLabel) = 0;
    virtual void alarmChanged(bool shown) = 0;
};

} // namespace norvalis
