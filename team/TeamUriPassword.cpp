#include "team/TeamUriPassword.h"

#include <libpq-fe.h>

#include <QByteArray>

#include <algorithm>
#include <memory>
#include <regex>

namespace norvalis {

namespace {

bool secretKey(const std::string& key)
{
    return key == "password" || key == "sslpassword";
}

// What libpq reads from the text as a password: nothing, or nothing at all when it cannot
// parse the text (`parsed` false).
std::string passwordIn(const std::string& text, bool* parsed = nullptr)
{
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(text.c_str(), &error),
                                                                           &PQconninfoFree);
    // libpq's message may quote the password.
    PQfreemem(error);
    if (parsed)
        *parsed = options != nullptr;
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option)
        if (secretKey(option->keyword) && option->val && *option->val)
            return option->val;
    return {};
}

// postgresql://USER:PASSWORD@HOST... → postgresql://USER@HOST..., then the query without its
// password parameters (their names may be percent-encoded). Where libpq parses the URI the
// user part ends where libpq ends it (the first @ before any /); where it does not, a password
// may hold a / too, so the cut goes to the last @ before the query.
std::string cutFromUri(std::string text, bool parsed)
{
    const std::size_t start = text.find("://") + 3;
    const std::size_t at = parsed ? text.find_first_of("@/", start) : text.rfind('@', text.find('?', start));
    const std::size_t colon = text.find(':', start);
    if (at != std::string::npos && at >= start && text[at] == '@' && colon < at)
        text.erase(colon, at - colon);
    const std::size_t ask = text.find('?', start);
    if (ask == std::string::npos)
        return text;
    std::string kept;
    std::size_t from = ask + 1;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('&', from), text.size());
        const std::string parameter = text.substr(from, end - from);
        const std::string key = QByteArray::fromPercentEncoding(
                                    QByteArray::fromStdString(parameter.substr(0, parameter.find('='))))
                                    .toStdString();
        if (!secretKey(key))
            kept += (kept.empty() ? "" : "&") + parameter;
        from = end + 1;
    }
    return text.substr(0, ask) + (kept.empty() ? "" : "?" + kept);
}

// host=... password=secret ... → host=... ...
std::string cutFromKeywords(const std::string& text)
{
    static const std::regex secret(R"((^|\s)(ssl)?password\s*=\s*('([^'\\]|\\.)*'?|\S*)\s*)");
    return std::regex_replace(text, secret, "$1");
}

} // namespace

std::string TeamUriPassword::cut(const std::string& text)
{
    bool parsed = false;
    const std::string password = passwordIn(text, &parsed);
    const bool uriForm = text.find("://") != std::string::npos;
    const std::string cut = uriForm ? cutFromUri(text, parsed) : cutFromKeywords(text);
    if (!passwordIn(cut).empty() || (!password.empty() && cut.find(password) != std::string::npos))
        return {};
    return cut;
}

} // namespace norvalis
