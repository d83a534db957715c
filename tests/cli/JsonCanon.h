#pragma once

#include "frame/ReadingRecord.h"

#include <string>
#include <vector>

namespace norvalis::test {

// JSON Lines read back by Python's json module (data/json_canon.py), compared with records.
class JsonCanon {
public:
    // Per JSON line, its members as "path\tkind\tpayload" in document order; a run that fails
    // (a line that is not one JSON object, invalid UTF-8) fails the test.
    static std::vector<std::vector<std::string>> read(const std::string& jsonLines);
    // Every member of the record under its name in declaration order: bRecord a boolean, flags
    // and codes integers, doubles the same double bit for bit, texts the same UTF-8 or null.
    static void expectRecord(const std::vector<std::string>& members, const ReadingRecord& record,
                             const std::string& label);
};

} // namespace norvalis::test
