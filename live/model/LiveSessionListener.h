#pragma once

namespace norvalis {

// Follows a live session: the live screen shows it, the CLI prints it.
class LiveSessionListener {
public:
    virtual ~LiveSessionListener() = default;
    // A reading has reached the session's display model.
    virtual void readingPresented() {}
    // The link announced `state` (the session's bluestate now holds it). The listener shows it
    // and lets the display follow with LiveSession::viewStatus.
    virtual void linkStateChanged(int state) = 0;
};

} // namespace norvalis
