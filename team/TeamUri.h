#pragma once

#include <string>
#include <utility>
#include <vector>

namespace norvalis {

// The setting "teamDatabase", a libpq connection URI (postgresql://USER@HOST:PORT/DB), checked
// before anything connects: it holds no password (libpq reads one from ~/.pgpass, PGPASSFILE or
// PGPASSWORD), and to a host other than loopback or a Unix socket it asks for TLS with the
// server's certificate checked (verify-full unless verify-ca is given). No text of it that could
// hold a password reaches a message.
class TeamUri {
public:
    static constexpr const char* kSettingKey = "teamDatabase";

    // The URI checked; problem() tells why it was refused.
    static TeamUri parse(const std::string& uri);

    bool usable() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // Host, port and database, for messages and for the record of what went where.
    const std::string& server() const { return server_; }
    bool loopback() const { return loopback_; }
    // The libpq keywords and values to connect with: the URI, then what it left to us.
    const std::vector<std::pair<std::string, std::string>>& parameters() const { return parameters_; }

private:
    std::string problem_;
    std::string server_;
    bool loopback_ = true;
    std::vector<std::pair<std::string, std::string>> parameters_;
};

} // namespace norvalis
