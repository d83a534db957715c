#include "cli/RecordJson.h"

#include "cli/Json.h"
#include "link/RecordMembers.h"

#include <charconv>
#include <string_view>

namespace norvalis::cli {

namespace {
// Writes the members of a record, or of a Value field inside it, into one text. Member names
// are identifiers, which JSON needs no escape for, so they are written as they are.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : out_(out), start_(out.size()) {}

    void raw(const char* name, std::string_view value)
    {
        member(name);
        out_ += value;
    }
    void flag(const char* name, bool value) { raw(name, Json::boolean(value)); }
    void code(const char* name, std::uint8_t value)
    {
        member(name);
        char digits[4];
        out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
    void number(const char* name, double value) { raw(name, Json::number(value)); }
    void text(const char* name, const Text& value)
    {
        member(name);
        if (value)
            Json::appendString(out_, *value);
        else
            out_ += "null";
    }
    void value(const char* name, const ValueField& field)
    {
        member(name);
        ObjectWriter nested(out_);
        RecordMembers::visit(field, nested);
        nested.finish();
    }
    void finish() { out_ += out_.size() == start_ ? "{}" : "}"; }

private:
    void member(const char* name)
    {
        out_ += out_.size() == start_ ? "{\"" : ",\"";
        out_ += name;
        out_ += "\":";
    }

    std::string& out_;
    std::size_t start_;
};
} // namespace

std::string RecordJson::line(const ReadingRecord& record)
{
    std::string out;
    out.reserve(2048);
    ObjectWriter w(out);
    RecordMembers::visit(record, w);
    w.finish();
    return out;
}

} // namespace norvalis::cli
