#include "team/TeamUri.h"

#include "team/PqLibrary.h"

#include <libpq-fe.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace norvalis {

namespace {

constexpr const char* kUriForm = "postgresql://USER@HOST:PORT/DB";
constexpr const char* kConnectTimeoutSeconds = "10";

// The URI's keywords that libpq parsed, with their values (unset ones left out).
std::map<std::string, std::string> parsedOptions(const std::string& uri, bool& ok)
{
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(uri.c_str(), &error),
                                                                           &PQconninfoFree);
    // libpq's message may quote the URI, password and all: it is never shown.
    PQfreemem(error);
    std::map<std::string, std::string> values;
    ok = options != nullptr;
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option)
        if (option->val && *option->val)
            values[option->keyword] = option->val;
    return values;
}

std::string valueOr(const std::map<std::string, std::string>& options, const char* key, const char* environment)
{
    const auto found = options.find(key);
    if (found != options.end())
        return found->second;
    const char* value = std::getenv(environment);
    return value ? value : "";
}

std::vector<std::string> splitList(const std::string& list)
{
    std::vector<std::string> items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            items.push_back(item);
    return items;
}

// A Unix socket folder, localhost, 127.0.0.0/8 or ::1.
bool isLoopbackHost(const std::string& host)
{
    if (host.empty() || host.front() == '/' || host.front() == '@' || host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

TeamUri TeamUri::parse(const std::string& uri)
{
    TeamUri result;
    if (!PqLibrary::load()) {
        result.problem_ = PqLibrary::kMissing;
        return result;
    }
    bool parsed = false;
    const std::map<std::string, std::string> options =
        startsWith(uri, "postgresql://") || startsWith(uri, "postgres://") ? parsedOptions(uri, parsed)
                                                                            : std::map<std::string, std::string>{};
    if (!parsed) {
        result.problem_ = std::string(kSettingKey) + " is not a PostgreSQL connection URI (" + kUriForm + ")";
        return result;
    }
    if (options.count("password")) {
        result.problem_ = std::string(kSettingKey) +
                          " must not hold a password: it is read from ~/.pgpass, PGPASSFILE or PGPASSWORD";
        return result;
    }
    // The client key's password would lie in the settings file in the clear.
    if (options.count("sslpassword")) {
        result.problem_ = std::string(kSettingKey) +
                          " must not hold the client key's password (sslpassword): keep the key unencrypted "
                          "and readable by you alone";
        return result;
    }
    std::vector<std::string> hosts = splitList(valueOr(options, "host", "PGHOST"));
    for (const std::string& address : splitList(valueOr(options, "hostaddr", "PGHOSTADDR")))
        hosts.push_back(address);
    std::string remote;
    for (const std::string& host : hosts)
        if (!isLoopbackHost(host) && remote.empty())
            remote = host;
    result.loopback_ = remote.empty();

    const std::string port = valueOr(options, "port", "PGPORT");
    const std::string database = valueOr(options, "dbname", "PGDATABASE");
    result.server_ = (hosts.empty() ? std::string("local socket") : hosts.front()) + ":" +
                     (port.empty() ? "5432" : port) + "/" + (database.empty() ? valueOr(options, "user", "PGUSER") : database);

    const std::string sslmode = valueOr(options, "sslmode", "PGSSLMODE");
    if (!result.loopback_ && !sslmode.empty() && sslmode != "verify-full" && sslmode != "verify-ca") {
        result.problem_ = std::string(kSettingKey) + ": sslmode=" + sslmode + " is refused for " + remote +
                          ": a team database beyond this machine is reached only over TLS with its certificate "
                          "checked (sslmode=verify-full)";
        return result;
    }
    result.parameters_.emplace_back("dbname", uri);
    if (!result.loopback_ && sslmode.empty())
        result.parameters_.emplace_back("sslmode", "verify-full");
    if (valueOr(options, "connect_timeout", "PGCONNECT_TIMEOUT").empty())
        result.parameters_.emplace_back("connect_timeout", kConnectTimeoutSeconds);
    if (valueOr(options, "application_name", "PGAPPNAME").empty())
        result.parameters_.emplace_back("application_name", "norvalis");
    return result;
}

} // namespace norvalis
