#include "cli/StoredJson.h"

#include "cli/Json.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace norvalis::cli {

namespace {
std::string field(const char* name, const std::string& text)
{
    return std::string("\"") + name + "\":" + Json::string(StoredJson::validUtf8(text));
}

std::string field(const char* name, std::int64_t value)
{
    return std::string("\"") + name + "\":" + std::to_string(value);
}

// A JSON object of the fields, in the order given.
std::string object(std::initializer_list<std::string> fields)
{
    std::string out = "{";
    for (const std::string& member : fields) {
        if (out.size() > 1)
            out += ',';
        out += member;
    }
    out += '}';
    return out;
}
} // namespace

std::string StoredJson::validUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

std::string StoredJson::record(const RecordData& record)
{
    return object({field("recordId", record.recordId()), field("projectName", record.projectName()),
                   field("company", record.company()), field("operators", record.operators()),
                   field("addres", record.addres()), field("startTime", record.startTime()),
                   field("endTime", record.endTime()), field("dates", record.dates()),
                   field("samples", record.samples()), field("serial", record.serial())});
}

std::string StoredJson::measure(const MeasureData& measure)
{
    return object({field("dataId", measure.dataId()), field("recordId", measure.recordId()),
                   field("dataName", measure.dataName()), field("function", measure.function()),
                   field("parameters", measure.parameters()), field("result", measure.result()),
                   field("dateTime", measure.dateTime()), field("comments", measure.comments()),
                   field("recordName", measure.recordName())});
}

} // namespace norvalis::cli
