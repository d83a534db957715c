#pragma once

namespace norvalis {

class Stream;

// Stream event codes, as the session controller expects them.
enum class StreamEvent : unsigned {
    None = 0,
    OpenCompleted = 1,
    HasBytesAvailable = 2,
    HasSpaceAvailable = 4,
    ErrorOccurred = 8,
    EndEncountered = 16,
};

// Receives the events of a stream scheduled on the main run loop.
class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void stream(Stream& stream, StreamEvent event) = 0;
};

} // namespace norvalis
