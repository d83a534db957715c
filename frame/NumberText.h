#pragma once

#include "frame/Text.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace norvalis {

// Numbers as text, both ways, in the C locale whatever the process locale is (the application
// runs under Qt, which adopts the user's locale for the C library). Formatting gives the display
// texts, as printf's "%.<decimals>f" does; reading is std::from_chars: no white space, no '+',
// a '-' only for a signed type, and a number out of the type's range is no number. Every text
// the system reads a number from is read here.
class NumberText {
public:
    // What a number is read in: a base for integers (10 unless said), a std::chars_format for
    // floating point (general unless said; fixed takes no exponent).
    template <class Number>
    using Form = std::conditional_t<std::is_floating_point_v<Number>, std::chars_format, int>;

    // The number that the whole of `text` is; nothing for any other text, "" included.
    template <class Number>
    static std::optional<Number> whole(std::string_view text, Form<Number> form = plain<Number>())
    {
        return read<Number>(text, form, true);
    }
    // whole(text), if it lies within [low, high].
    template <class Number>
    static std::optional<Number> within(std::string_view text, Number low, Number high,
                                        Form<Number> form = plain<Number>())
    {
        const std::optional<Number> value = whole<Number>(text, form);
        if (value && *value >= low && *value <= high)
            return value;
        return std::nullopt;
    }
    // The number that `text` starts with, whatever follows it; nothing when it starts with none.
    template <class Number>
    static std::optional<Number> leading(std::string_view text)
    {
        return read<Number>(text, plain<Number>(), false);
    }

    // The text between `prefix` and `suffix`, written into a record's text in place.
    static void setFixed(Text& text, double value, unsigned decimals, std::string_view prefix = {},
                         std::string_view suffix = {});
    // The text of a frame's raw number, negated when `negative`, divided by 10 once per decimal
    // (0..15), with that many decimals: written from the integer's digits, which gives what
    // setFixed() gives for the divided double (no raw number is near enough a rounding tie to differ).
    static void setScaled(Text& text, std::uint16_t raw, bool negative, unsigned decimals);

private:
    template <class Number>
    static constexpr Form<Number> plain()
    {
        if constexpr (std::is_floating_point_v<Number>)
            return std::chars_format::general;
        else
            return 10;
    }
    template <class Number>
    static std::optional<Number> read(std::string_view text, Form<Number> form, bool whole)
    {
        Number value{};
        const char* const end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value, form);
        if (error != std::errc() || (whole && stop != end))
            return std::nullopt;
        return value;
    }
};

} // namespace norvalis
