#pragma once

#include "frame/ReadingRecord.h"

namespace norvalis {

// Receives each decoded frame from the link handler, in stream order. success is always true;
// a frame that failed validation arrives as a zero record.
class BusinessCommunicationDelegate {
public:
    virtual ~BusinessCommunicationDelegate() = default;
    virtual void didReceive7310Data(ReadingRecord record, bool success) = 0;
};

} // namespace norvalis
