#pragma once

#include "frame/ReadingRecord.h"

#include <string>

namespace norvalis::cli {

// A Reading record as one JSON object: every member under its own name, in declaration order.
// Flags and codes are integers, bRecord is a boolean, doubles read back to the same double,
// absent texts are null, and each Value field is a nested object.
class RecordJson {
public:
    // The object on one line, without a line break.
    static std::string line(const ReadingRecord& record);
    // The same, added to the end of `out`; a stream of records reusing one `out` allocates
    // nothing once it has grown to a line.
    static void append(std::string& out, const ReadingRecord& record);
};

} // namespace norvalis::cli
