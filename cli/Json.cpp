#include "cli/Json.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace norvalis::cli {

namespace {
// The escape of a character JSON does not take as it is: '"', '\\' and the controls.
char* escape(char* out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '\\';
    switch (c) {
    case '"': *out++ = '"'; break;
    case '\\': *out++ = '\\'; break;
    case '\n': *out++ = 'n'; break;
    case '\r': *out++ = 'r'; break;
    case '\t': *out++ = 't'; break;
    case '\b': *out++ = 'b'; break;
    case '\f': *out++ = 'f'; break;
    default:
        std::memcpy(out, "u00", 3);
        out[3] = kHex[c >> 4];
        out[4] = kHex[c & 0xF];
        out += 5;
    }
    return out;
}

char* copy(char* out, const char* begin, const char* end)
{
    const auto length = static_cast<std::size_t>(end - begin);
    if (length)
        std::memcpy(out, begin, length);
    return out + length;
}
} // namespace

std::string Json::string(std::string_view text)
{
    std::string out;
    appendString(out, text);
    return out;
}

void Json::appendString(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + stringRoom(text.size()));
    const char* end = writeString(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Runs of characters that need no escape are copied at once.
char* Json::writeString(char* out, std::string_view text)
{
    *out++ = '"';
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* c = run; c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out = escape(copy(out, run, c), byte);
        run = c + 1;
    }
    out = copy(out, run, end);
    *out++ = '"';
    return out;
}

std::string Json::text(const Text& text)
{
    return text ? string(*text) : std::string("null");
}

std::string Json::number(double value)
{
    char buffer[kNumberRoom];
    return std::string(buffer, writeNumber(buffer, value));
}

char* Json::writeNumber(char* out, double value)
{
    // "-0" reads back as the integer 0 in readers that keep integers apart (Python's json, for
    // one), losing the sign; "-0.0" keeps it everywhere.
    if (value == 0.0 && std::signbit(value)) {
        std::memcpy(out, "-0.0", 4);
        return out + 4;
    }
    // Most numbers of a record are whole; their shortest form is their digits, unless it ends
    // in zeros that the exponent form writes shorter (100000 is "1e+05"): those go the long way.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        const auto whole = static_cast<long long>(value);
        if (whole % 10 != 0 || std::abs(whole) < 100000)
            return std::to_chars(out, out + kNumberRoom, whole).ptr;
    }
    return std::to_chars(out, out + kNumberRoom, value).ptr;
}

std::string Json::boolean(bool value)
{
    return value ? "true" : "false";
}

} // namespace norvalis::cli
