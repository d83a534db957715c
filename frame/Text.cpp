/*
 * Holds the parts of Text that may need the heap, plus its test printing.
 */
#include "frame/Text.h"

#include <ostream>

namespace norvalis {

void Text::makeLong(std::string_view text)
{
    // Allocated and filled before the state changes, so a failed allocation leaves the text intact
    // and the characters may be its own.
    std::string* const heap = new std::string(text);
    std::memcpy(state_.bytes, &heap, sizeof heap);
    state_.size = 0;
    state_.kind = Kind::Long;
}

void Text::dropLong() noexcept
{
    delete longText();
}

void PrintTo(const Text& text, std::ostream* out)
{
    if (text)
        *out << '"' << text.view() << '"';
    else
        *out << "(absent)";
}

Text& Text::assignJoined(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    if (size > kInlineSize) {
        std::string joined;
        joined.reserve(size);
        for (const std::string_view part : parts)
            joined += part;
        return *this = joined;
    }
    // Joined aside, since a part may view this text's own bytes.
    char chars[kInlineSize];
    std::size_t at = 0;
    for (const std::string_view part : parts)
        at += part.copy(chars + at, part.size());
    return *this = std::string_view(chars, size);
}

} // namespace norvalis
