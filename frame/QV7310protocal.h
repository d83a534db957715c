#pragma once

#include "frame/ReadingRecord.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace norvalis {

// The frame decoder: one 36-byte frame of the tester into one Reading record. Used once per
// frame, on a new object; the caller then copies the record out.
class QV7310protocal {
public:
    // Converts hexadecimal text (two digits per byte, first digit high, either case) to bytes
    // and decodes them. A text of odd length or with a character that is not a hexadecimal
    // digit decodes nothing, as does a frame that fails validation.
    QV7310protocal& initFromString(std::string_view text);
    // Decodes the frame bytes into the record. Fewer than 31 bytes decode nothing; bytes past
    // the 31st are not read.
    QV7310protocal& initFromNSdata(std::span<const std::uint8_t> bytes);

    // What a new decoder's record holds after initFromString(text), made in place: the link
    // handler's path, which saves moving the record out of a decoder object.
    static ReadingRecord recordOfText(std::string_view text);

    // Clears bRecord; every decode starts with it.
    void initStructAndValue();
    ReadingRecord getAllDataStructValue() const&;
    // The record moved out of a decoder that is done with it.
    ReadingRecord getAllDataStructValue() &&;
    ReadingRecord return7310data() const;
    void setReturn7310data(const ReadingRecord& record);

private:
    ReadingRecord record_;
};

} // namespace norvalis
