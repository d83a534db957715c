#pragma once

#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <string>
#include <string_view>

namespace norvalis::cli {

// Stored rows as JSON objects, members named as the entities name them, in column order.
// Texts another program stored may hold invalid UTF-8: each bad sequence becomes U+FFFD.
class StoredJson {
public:
    static std::string record(const RecordData& record);
    static std::string measure(const MeasureData& measure);
    // The text read as Qt reads UTF-8 (QString::fromUtf8), so every program here shows a text
    // alike: a byte that does not begin a whole, shortest, valid sequence (overlong, a surrogate,
    // above U+10FFFF, cut short, a stray continuation byte) becomes U+FFFD and reading goes on
    // at the next byte; a byte-order mark that begins the text is dropped.
    static std::string validUtf8(std::string_view text);
};

} // namespace norvalis::cli
