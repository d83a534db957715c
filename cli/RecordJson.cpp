#include "cli/RecordJson.h"

#include "cli/Json.h"
#include "frame/RecordMembers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace norvalis::cli {

namespace {
// The decimal digits of each code in the first `length` of four bytes, so one load and one
// store copy them.
struct CodeDigits {
    char text[3];
    std::uint8_t length;
};
static_assert(sizeof(CodeDigits) == 4);

constexpr std::array<CodeDigits, 256> kCodeDigits = [] {
    std::array<CodeDigits, 256> table{};
    for (unsigned code = 0; code < 256; ++code) {
        CodeDigits& digits = table[code];
        if (code >= 100)
            digits.text[digits.length++] = static_cast<char>('0' + code / 100);
        if (code >= 10)
            digits.text[digits.length++] = static_cast<char>('0' + code / 10 % 10);
        digits.text[digits.length++] = static_cast<char>('0' + code % 10);
    }
    return table;
}();

// Writes the members of a record and of its Value fields through a cursor into the end of one
// text, checking its room once per member. Member names are identifiers, which JSON needs no
// escape for, so they are copied as they are; their lengths are known when compiled. Each
// member is written through a local pointer: a store through the cursor member itself could
// change it, as far as the compiler knows, so it would be read again after every byte.
class ObjectWriter {
public:
    // A line is about 1.7 KB; one with longer texts grows the room.
    static constexpr std::size_t kLineRoom = 2048;

    explicit ObjectWriter(std::string& out) : out_(out)
    {
        const std::size_t start = out_.size();
        out_.resize(start + kLineRoom);
        cursor_ = out_.data() + start;
        end_ = out_.data() + out_.size();
    }

    template <std::size_t N>
    void flag(const char (&name)[N], bool value)
    {
        char* out = member(name, 5);
        if (value) {
            std::memcpy(out, "true", 4);
            cursor_ = out + 4;
        } else {
            std::memcpy(out, "false", 5);
            cursor_ = out + 5;
        }
    }
    template <std::size_t N>
    void code(const char (&name)[N], std::uint8_t value)
    {
        char* out = member(name, sizeof(CodeDigits));
        const CodeDigits& digits = kCodeDigits[value];
        std::memcpy(out, &digits, sizeof digits);
        cursor_ = out + digits.length;
    }
    template <std::size_t N>
    void number(const char (&name)[N], double value)
    {
        char* out = member(name, Json::kNumberRoom);
        cursor_ = Json::writeNumber(out, value);
    }
    template <std::size_t N>
    void text(const char (&name)[N], const Text& value)
    {
        if (!value) {
            char* out = member(name, 4);
            std::memcpy(out, "null", 4);
            cursor_ = out + 4;
            return;
        }
        const std::string_view content = *value;
        char* out = member(name, Json::stringRoom(content.size()));
        cursor_ = Json::writeString(out, content);
    }
    template <std::size_t N>
    void value(const char (&name)[N], const ValueField& field)
    {
        cursor_ = member(name, 0);
        first_ = true;
        RecordMembers::visit(field, *this);
        finish();
    }
    // Closes the object, with "{}" when it has no members.
    void finish()
    {
        room(2);
        if (first_)
            *cursor_++ = '{';
        *cursor_++ = '}';
        first_ = false;
    }
    // The text written, ending where the cursor is.
    void close() { out_.resize(static_cast<std::size_t>(cursor_ - out_.data())); }

private:
    // {"name": for the first member of an object, else ,"name":, with room for a value of up
    // to `valueRoom` bytes after it; returns where the value goes.
    template <std::size_t N>
    char* member(const char (&name)[N], std::size_t valueRoom)
    {
        room(N + 3 + valueRoom);
        const bool first = first_;
        first_ = false;
        char* out = cursor_;
        out[0] = first ? '{' : ',';
        out[1] = '"';
        std::memcpy(out + 2, name, N - 1);
        out += N + 1;
        out[0] = '"';
        out[1] = ':';
        return out + 2;
    }
    void room(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end_ - cursor_) < bytes)
            grow(bytes);
    }
    void grow(std::size_t bytes)
    {
        const auto used = static_cast<std::size_t>(cursor_ - out_.data());
        out_.resize(std::max(used + bytes, 2 * out_.size()));
        cursor_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    bool first_ = true;
};
} // namespace

std::string RecordJson::line(const ReadingRecord& record)
{
    std::string out;
    append(out, record);
    return out;
}

void RecordJson::append(std::string& out, const ReadingRecord& record)
{
    ObjectWriter writer(out);
    RecordMembers::visit(record, writer);
    writer.finish();
    writer.close();
}

} // namespace norvalis::cli
