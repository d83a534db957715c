#include "cli/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace norvalis::cli {

std::string Json::string(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendString(out, text);
    return out;
}

void Json::appendString(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

std::string Json::text(const std::optional<std::string>& text)
{
    return text ? string(*text) : std::string("null");
}

std::string Json::number(double value)
{
    // "-0" reads back as the integer 0 in readers that keep integers apart (Python's json, for
    // one), losing the sign; "-0.0" keeps it everywhere.
    if (value == 0.0 && std::signbit(value))
        return "-0.0";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Json::boolean(bool value)
{
    return value ? "true" : "false";
}

} // namespace norvalis::cli
