#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace norvalis {

// An owned immutable text that may be absent; absent is distinct from "". A record carries 44
// of them and is copied whole at every hand-over, so a text of up to kInlineSize bytes
// (every text a frame decodes to) lives inside the object: making, copying and dropping it
// allocates nothing. A longer text lives on the heap, and each copy owns its own.
class Text {
public:
    static constexpr std::size_t kInlineSize = 22;

    Text() noexcept {}
    Text(std::nullopt_t) noexcept {}
    Text(const char* text) : Text(std::string_view(text)) {}
    Text(const std::string& text) : Text(std::string_view(text)) {}
    Text(std::string_view text) { place(text); }
    Text(const Text& other) : state_(other.state_)
    {
        if (other.state_.kind == Kind::Long)
            makeLong(other.view());
    }
    Text(Text&& other) noexcept : state_(other.state_)
    {
        if (other.state_.kind == Kind::Long)
            other.state_.kind = Kind::Absent;
    }
    Text& operator=(const Text& other)
    {
        if (this == &other)
            return *this;
        if (other.state_.kind == Kind::Long)
            return *this = other.view();
        std::string* const old = ownLong();
        state_ = other.state_;
        delete old;
        return *this;
    }
    Text& operator=(Text&& other) noexcept
    {
        if (this == &other)
            return *this;
        std::string* const old = ownLong();
        state_ = other.state_;
        if (other.state_.kind == Kind::Long)
            other.state_.kind = Kind::Absent;
        delete old;
        return *this;
    }
    // The characters may be the text's own.
    Text& operator=(std::string_view text)
    {
        std::string* const old = ownLong();
        place(text);
        delete old;
        return *this;
    }
    Text& operator=(const char* text) { return *this = std::string_view(text); }
    Text& operator=(const std::string& text) { return *this = std::string_view(text); }
    // The parts one after another; they may be the text's own characters.
    Text& assignJoined(std::initializer_list<std::string_view> parts);
    // Puts at most kInlineSize characters straight into the text: write(chars) puts them at
    // `chars` and returns how many. Saves making them elsewhere and copying them in.
    template <class Write>
    void write(Write&& write)
    {
        std::string* const old = ownLong();
        state_.size = static_cast<std::uint8_t>(write(state_.bytes));
        state_.kind = Kind::Short;
        delete old;
    }
    ~Text()
    {
        if (state_.kind == Kind::Long)
            dropLong();
    }

    bool has_value() const noexcept { return state_.kind != Kind::Absent; }
    explicit operator bool() const noexcept { return has_value(); }
    // The characters; "" for an absent text.
    std::string_view view() const noexcept
    {
        if (state_.kind == Kind::Long)
            return *longText();
        return std::string_view(state_.bytes, state_.size);
    }
    std::string_view operator*() const noexcept { return view(); }
    // text->size(), text->empty() and the like, as on the characters.
    class Arrow {
    public:
        explicit Arrow(std::string_view view) : view_(view) {}
        const std::string_view* operator->() const { return &view_; }

    private:
        std::string_view view_;
    };
    Arrow operator->() const noexcept { return Arrow(view()); }
    std::string value_or(std::string_view fallback) const { return std::string(has_value() ? view() : fallback); }
    std::string str() const { return std::string(view()); }
    void reset() noexcept
    {
        if (state_.kind == Kind::Long)
            dropLong();
        state_.kind = Kind::Absent;
        state_.size = 0;
    }

    friend bool operator==(const Text& a, const Text& b) noexcept
    {
        return a.has_value() == b.has_value() && a.view() == b.view();
    }
    friend bool operator==(const Text& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend bool operator==(const Text& a, std::string_view b) noexcept { return a.has_value() && a.view() == b; }
    friend bool operator==(const Text& a, const char* b) noexcept { return a == std::string_view(b); }
    friend bool operator==(const Text& a, const std::string& b) noexcept { return a == std::string_view(b); }
    friend void PrintTo(const Text& text, std::ostream* out);

private:
    enum class Kind : std::uint8_t { Absent, Short, Long };

    void place(std::string_view text)
    {
        if (text.size() > kInlineSize) {
            makeLong(text);
            return;
        }
        copyShort(state_.bytes, text.data(), text.size());
        state_.size = static_cast<std::uint8_t>(text.size());
        state_.kind = Kind::Short;
    }
    // At most kInlineSize bytes, as two overlapping word copies; the characters may be the
    // text's own. Texts are made by the dozen for every frame, and a call to memmove costs more
    // than such a copy.
    static void copyShort(char* to, const char* from, std::size_t size) noexcept
    {
        const auto twoWords = [&](auto word) {
            decltype(word) head, tail;
            std::memcpy(&head, from, sizeof word);
            std::memcpy(&tail, from + size - sizeof word, sizeof word);
            std::memcpy(to, &head, sizeof word);
            std::memcpy(to + size - sizeof word, &tail, sizeof word);
        };
        struct Pair {
            std::uint64_t low, high;
        };
        if (size >= 16)
            twoWords(Pair{});
        else if (size >= 8)
            twoWords(std::uint64_t{});
        else if (size >= 4)
            twoWords(std::uint32_t{});
        else if (size >= 2)
            twoWords(std::uint16_t{});
        else if (size == 1)
            to[0] = from[0];
    }
    void makeLong(std::string_view text);
    void dropLong() noexcept;
    std::string* longText() const noexcept
    {
        std::string* text;
        std::memcpy(&text, state_.bytes, sizeof text);
        return text;
    }
    // The heap text this text owns, if any, for deleting once it is replaced.
    std::string* ownLong() const noexcept { return state_.kind == Kind::Long ? longText() : nullptr; }

    // All a text holds, trivially copyable: a short or absent text is copied by copying it (24
    // bytes, no branch on its size), a long one by copying it and then making its own heap text.
    struct State {
        // Short: the characters; Long: the address of the heap text.
        char bytes[kInlineSize]; // only the first `size` are meaningful: a new text leaves them as they are
        std::uint8_t size = 0;
        Kind kind = Kind::Absent;
    };
    static_assert(std::is_trivially_copyable_v<State>);

    State state_;
};

} // namespace norvalis
