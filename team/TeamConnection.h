#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace norvalis {

class TeamUri;

// One connection to the team database through libpq. Every value reaches SQL as a parameter
// or as COPY data; failures leave the server's reason, on one line, in problem().
class TeamConnection {
public:
    // A statement's result rows as texts (a NULL column reads as no text).
    class Rows {
    public:
        explicit Rows(PGresult* result = nullptr);
        int size() const;
        bool isNull(int row, int column) const;
        std::string text(int row, int column) const;

    private:
        std::shared_ptr<PGresult> result_;
    };

    // Connects; nothing, with the reason in `problem`, when the URI is refused or the server
    // cannot be reached, refuses the login or fails the certificate check.
    static std::unique_ptr<TeamConnection> open(const TeamUri& uri, std::string* problem = nullptr);
    ~TeamConnection();
    TeamConnection(const TeamConnection&) = delete;
    TeamConnection& operator=(const TeamConnection&) = delete;

    // Runs one statement (parameters as texts, or nothing for NULL; without parameters the
    // text may hold several statements); false on failure.
    bool exec(const std::string& sql, const std::vector<const std::string*>& parameters = {});
    bool query(const std::string& sql, const std::vector<const std::string*>& parameters, Rows& rows);
    // COPY ... FROM STDIN with `data` in COPY's text format.
    bool copyIn(const std::string& copySql, const std::string& data);

    // Ends an open transaction after a failure, keeping that failure's reason.
    void rollback();

    // Why the last call failed.
    const std::string& lastError() const { return problem_; }
    // Whether the connection is gone (the server stopped or the network failed).
    bool lost() const;

    // A text as a field of COPY's text format (backslash, tab, line ends escaped; the text
    // made valid UTF-8 without NUL first, as the server stores only such text).
    static void appendCopyField(std::string& out, std::string_view text);
    static void appendCopyNull(std::string& out);
    // libpq's message on one line.
    static std::string oneLine(const char* message);

private:
    explicit TeamConnection(PGconn* connection);
    bool fail(const char* fallback);
    bool run(const std::string& sql, const std::vector<const std::string*>& parameters, Rows* rows);

    PGconn* connection_;
    std::string problem_;
};

} // namespace norvalis
