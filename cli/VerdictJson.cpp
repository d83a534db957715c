/*
 * Builds the JSON text of verdicts by joining strings, and splices members into objects that
 * already exist as text. A live verdict goes through object(), which calls itself for nested
 * checks. A stored verdict is first converted to the live form, takes the same path and then gets
 * its settings through withMember(). All splicing ends in insertMember(), which finds its place by
 * the last closing brace and does not parse the text.
 */
#include "cli/VerdictJson.h"

#include "cli/Json.h"
#include "cli/StoredJson.h"
#include "live/model/StoredVerdict.h"

namespace norvalis::cli {

namespace {
std::string textOrNull(const std::string& text)
{
    return text.empty() ? std::string("null") : Json::string(text);
}
} // namespace

std::string VerdictJson::object(const Verdict& verdict)
{
    std::string out = "{\"result\":";
    // A verdict that was not judged keeps its "result" key, with null as the value, so readers
    // find the key in each object.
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

std::string VerdictJson::stored(const CaptureVerdict& verdict)
{
    std::string settings = "{";
    // A size above 1 means that a member already follows the opening brace, so a comma is due.
    for (const auto& [key, value] : StoredVerdict::settingsFields(verdict.settings))
        settings += (settings.size() > 1 ? "," : "") + Json::string(StoredJson::validUtf8(key)) + ":" +
                    Json::string(StoredJson::validUtf8(value));
    settings += '}';
    // Another program may have stored texts that are not UTF-8.
    CaptureVerdict valid = verdict;
    for (std::string* text : {&valid.value, &valid.unit, &valid.limitText, &valid.rule, &valid.note})
        *text = StoredJson::validUtf8(*text);
    return withMember(object(StoredVerdict::verdict(valid)), "settings", settings);
}

std::string VerdictJson::stored(const std::optional<CaptureVerdict>& verdict)
{
    return verdict ? stored(*verdict) : std::string("null");
}

std::string VerdictJson::withVerdict(std::string objectLine, const Verdict& verdict)
{
    insertVerdict(objectLine, verdict);
    return objectLine;
}

void VerdictJson::insertVerdict(std::string& text, const Verdict& verdict)
{
    insertMember(text, "verdict", object(verdict));
}

std::string VerdictJson::withNullVerdict(std::string objectLine)
{
    return withMember(std::move(objectLine), "verdict", "null");
}

std::string VerdictJson::withMember(std::string objectLine, const std::string& name, const std::string& valueJson)
{
    insertMember(objectLine, name, valueJson);
    return objectLine;
}

void VerdictJson::insertMember(std::string& text, const std::string& name, const std::string& valueJson)
{
    // Whatever follows the last brace, such as a line end, stays behind it. Text without a closing
    // brace is left unchanged.
    const std::size_t close = text.rfind('}');
    if (close == std::string::npos)
        return;
    // The comma depends on the character right before the brace: {} becomes {"a":1}, while {"x":1}
    // becomes {"x":1,"a":1}.
    const bool empty = close > 0 && text[close - 1] == '{';
    text.insert(close, (empty ? "" : ",") + Json::string(name) + ":" + valueJson);
}

} // namespace norvalis::cli
