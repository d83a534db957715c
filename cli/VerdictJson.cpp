#include "cli/VerdictJson.h"

#include "cli/Json.h"

namespace norvalis::cli {

namespace {
std::string textOrNull(const std::string& text)
{
    return text.empty() ? std::string("null") : Json::string(text);
}

std::string withMember(std::string line, const std::string& member)
{
    const std::size_t close = line.rfind('}');
    if (close == std::string::npos)
        return line;
    line.insert(close, (close > 0 && line[close - 1] == '{' ? "" : ",") + member);
    return line;
}
} // namespace

std::string VerdictJson::object(const Verdict& verdict)
{
    std::string out = "{\"result\":";
    out += verdict.judged() ? Json::string(Verdict::resultName(verdict.result)) : std::string("null");
    out += ",\"value\":" + (verdict.value ? Json::number(*verdict.value) : std::string("null"));
    out += ",\"unit\":" + Json::string(verdict.unit);
    out += ",\"limit\":" + textOrNull(verdict.limit);
    out += ",\"rule\":" + textOrNull(verdict.rule);
    out += ",\"note\":" + textOrNull(verdict.note);
    if (!verdict.checks.empty()) {
        out += ",\"checks\":[";
        for (std::size_t i = 0; i < verdict.checks.size(); ++i)
            out += (i ? "," : "") + object(verdict.checks[i]);
        out += ']';
    }
    out += '}';
    return out;
}

std::string VerdictJson::withVerdict(std::string objectLine, const Verdict& verdict)
{
    return withMember(std::move(objectLine), "\"verdict\":" + object(verdict));
}

std::string VerdictJson::withNullVerdict(std::string objectLine)
{
    return withMember(std::move(objectLine), "\"verdict\":null");
}

} // namespace norvalis::cli
