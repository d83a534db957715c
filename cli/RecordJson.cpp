#include "cli/RecordJson.h"

#include "cli/Json.h"
#include "link/RecordMembers.h"

namespace norvalis::cli {

namespace {
class ObjectWriter {
public:
    void raw(const char* name, const std::string& value)
    {
        out_ += out_.empty() ? "{" : ",";
        out_ += Json::string(name);
        out_ += ':';
        out_ += value;
    }
    void flag(const char* name, bool value) { raw(name, Json::boolean(value)); }
    void code(const char* name, std::uint8_t value) { raw(name, std::to_string(value)); }
    void number(const char* name, double value) { raw(name, Json::number(value)); }
    void text(const char* name, const Text& value) { raw(name, Json::text(value)); }
    void value(const char* name, const ValueField& field)
    {
        ObjectWriter nested;
        RecordMembers::visit(field, nested);
        raw(name, nested.finish());
    }
    std::string finish() { return out_.empty() ? "{}" : out_ + "}"; }

private:
    std::string out_;
};
} // namespace

std::string RecordJson::line(const ReadingRecord& record)
{
    ObjectWriter w;
    RecordMembers::visit(record, w);
    return w.finish();
}

} // namespace norvalis::cli
