#pragma once

#include "frame/Text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace norvalis::cli {

// Small pieces of JSON output; objects are assembled by the commands.
class Json {
public:
    // Room the raw writers below need at `out`.
    static constexpr std::size_t kNumberRoom = 32;
    static constexpr std::size_t stringRoom(std::size_t length) { return 6 * length + 2; }

    // A JSON string literal, escaped as JSON requires (UTF-8 passes through).
    static std::string string(std::string_view text);
    // The same, added to the end of `out`.
    static void appendString(std::string& out, std::string_view text);
    // The same, written at `out`, which has stringRoom(text.size()) bytes; returns its end.
    static char* writeString(char* out, std::string_view text);
    // A JSON string, or null for an absent text.
    static std::string text(const Text& text);
    // The shortest form that reads back to the same double.
    static std::string number(double value);
    // The same, written at `out`, which has kNumberRoom bytes; returns its end.
    static char* writeNumber(char* out, double value);
    static std::string boolean(bool value);
};

} // namespace norvalis::cli
