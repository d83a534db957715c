#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace norvalis::test {

// A PostgreSQL server of Debian's postgresql package, made for one test in a temporary folder:
// initdb and pg_ctl run as an unprivileged user (nobody when the test runs as root), listening
// on a Unix socket in the folder and on a loopback port, with TLS from a certificate authority
// made with openssl. Its superuser "admin" logs in over the socket without a password; roles
// made with addRole log in over TCP with their password (SCRAM).
class PostgresServer {
public:
    // Nothing, with the reason in `why`, when no server can be run here.
    static std::unique_ptr<PostgresServer> start(std::string& why);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    static constexpr const char* kDatabase = "team";

    int port() const { return port_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The authority that signed the server's certificate, and one that did not.
    std::filesystem::path authority() const { return folder_ / "tls" / "ca.crt"; }
    std::filesystem::path otherAuthority() const { return folder_ / "tls" / "other-ca.crt"; }

    // The superuser, or a role, over the Unix socket (which asks no password).
    std::string adminUri() const { return socketUri("admin"); }
    std::string socketUri(const std::string& role) const;
    // A role over TCP to 127.0.0.1.
    std::string tcpUri(const std::string& role) const;
    // A login role of the team group (call after team init made the group).
    void addRole(const std::string& role, const std::string& password);

    // Runs SQL as the superuser; the rows unaligned, fields split by \x1f, rows ended by \x1e.
    std::string psql(const std::string& sql, int* exitCode = nullptr, const std::string& database = kDatabase) const;
    // A number the SQL selects.
    long long count(const std::string& sql) const;

    // The whole server killed at once (the postmaster and its processes, SIGKILL).
    void kill();
    bool restart();
    // Runs a program of the server's package as the unprivileged user; its exit code.
    int runAsServer(const std::string& command) const;

private:
    PostgresServer() = default;
    bool init(std::string& why);
    bool makeCertificates(std::string& why);
    pid_t postmaster() const;

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    int port_ = 0;
};

} // namespace norvalis::test
