/*
 * Keeps long texts on the heap and joins parts in a fixed buffer until one no longer fits.
 */
#include "link/Text.h"

#include <ostream>

namespace norvalis {

void Text::makeLong(std::string_view text)
{
    std::string* const heap = new std::string(text);
    // The inline bytes now hold the pointer itself, which dropLong later deletes.
    std::memcpy(bytes_, &heap, sizeof heap);
    size_ = 0;
    kind_ = Kind::Long;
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

Text::Builder& Text::Builder::operator<<(std::string_view part)
{
    if (long_.empty() && size_ + part.size() <= kInlineSize) {
        std::memcpy(buffer_ + size_, part.data(), part.size());
        size_ += part.size();
        return *this;
    }
    // On the first overflow the buffered characters move over; a non-empty long_ then takes every
    // later part.
    if (long_.empty())
        long_.assign(buffer_, size_);
    long_ += part;
    return *this;
}

Text Text::Builder::text() const
{
    return long_.empty() ? Text(std::string_view(buffer_, size_)) : Text(long_);
}

} // namespace norvalis
