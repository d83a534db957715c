#pragma once

#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <string>

namespace norvalis::cli {

// Stored rows as JSON objects, members named as the entities name them, in column order.
// Texts another program stored may hold invalid UTF-8: each bad sequence becomes U+FFFD.
class StoredJson {
public:
    static std::string record(const RecordData& record);
    static std::string measure(const MeasureData& measure);
    static std::string validUtf8(const std::string& text);
};

} // namespace norvalis::cli
