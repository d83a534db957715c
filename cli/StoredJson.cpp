/*
 * Builds one-line JSON objects from stored rows. record and measure make one member per column
 * with the field overloads and pass them to object, which adds the braces and commas. Texts go
 * through validUtf8 before they are quoted, while integers are written bare. The functions keep no
 * state between calls.
 */
#include "cli/StoredJson.h"

#include "cli/Json.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace norvalis::cli {

namespace {
std::string field(const char* name, const std::string& text)
{
    return std::string("\"") + name + "\":" + Json::string(StoredJson::validUtf8(text));
}

std::string field(const char* name, std::int64_t value)
{
    return std::string("\"") + name + "\":" + std::to_string(value);
}

// A JSON object of the fields, in the order given.
std::string object(std::initializer_list<std::string> fields)
{
    std::string out = "{";
    for (const std::string& member : fields) {
        // Until the first member is added, out holds just the brace, so the comma goes before each
        // later member and an empty list gives {}.
        if (out.size() > 1)
            out += ',';
        out += member;
    }
    out += '}';
    return out;
}
} // namespace

namespace {
bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the valid sequence that begins at `at` (a byte of 0x80 or more), or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // 0xc0 and 0xc1 can only begin overlong forms; nothing above U+10FFFF begins with 0xf5 or more.
    if (lead < 0xc2 || lead > 0xf4)
        return 0;
    const std::size_t length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (text.size() - at < length)
        return 0;
    // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for a length of 2, 3 or
    // 4. For e2 82 ac, 0x02 becomes 0x82 and then 0x20ac.
    char32_t code = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte))
            return 0;
        code = (code << 6) | (byte & 0x3f);
    }
    // Indexed by length: the smallest code point that needs that many bytes. e0 80 80 decodes to
    // 0, below 0x800, so it is refused as overlong.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return code < kShortest[length] || surrogate || code > 0x10ffff ? 0 : length;
}
} // namespace

std::string StoredJson::validUtf8(std::string_view text)
{
    static constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    static constexpr std::string_view kReplacement = "\xef\xbf\xbd";
    std::string out;
    out.reserve(text.size());
    // A mark further on in the text is an ordinary valid sequence and is kept.
    std::size_t at = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            out += text[at++];
        } else if (const std::size_t length = sequenceLength(text, at)) {
            out.append(text, at, length);
            at += length;
        } else {
            // Moving on by one byte lets a valid character inside a broken sequence survive: e2 82
            // 41 gives two replacements and then the letter A.
            out += kReplacement;
            ++at;
        }
    }
    return out;
}

std::string StoredJson::record(const RecordData& record)
{
    return object({field("recordId", record.recordId()), field("projectName", record.projectName()),
                   field("company", record.company()), field("operators", record.operators()),
                   field("addres", record.addres()), field("startTime", record.startTime()),
                   field("endTime", record.endTime()), field("dates", record.dates()),
                   field("samples", record.samples()), field("serial", record.serial())});
}

std::string StoredJson::measure(const MeasureData& measure)
{
    return object({field("dataId", measure.dataId()), field("recordId", measure.recordId()),
                   field("dataName", measure.dataName()), field("function", measure.function()),
                   field("parameters", measure.parameters()), field("result", measure.result()),
                   field("dateTime", measure.dateTime()), field("comments", measure.comments()),
                   field("recordName", measure.recordName())});
}

} // namespace norvalis::cli
