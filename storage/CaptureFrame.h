#pragma once

#include <cstdint>
#include <string>

namespace norvalis {

// The frame a captured measurement came from: a row of the table captureframe, kept beside
// measurefrom so that the record and measurement tables keep their columns and whatever
// reads them sees nothing new.
struct CaptureFrame {
    std::int64_t dataId = 0;
    // The 72-character lower-case hexadecimal frame text.
    std::string frame;
    // When the frame arrived, UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ".
    std::string receivedAt;

    bool operator==(const CaptureFrame&) const = default;
};

} // namespace norvalis
