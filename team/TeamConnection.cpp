/*
 * Turns libpq's C interface into calls that return true or false and keep the reason for a
 * failure. Opening yields an object only for a connection that is up and set to UTF-8; the
 * destructor closes it. Statements with and without result rows go through one private function,
 * while COPY has its own path because libpq needs its results drained afterwards. Callers build
 * COPY data with the static append functions, adding the tabs and line ends between fields
 * themselves.
 */
#include "team/TeamConnection.h"

#include "team/TeamUri.h"

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

#include <QString>

namespace norvalis {

namespace {

// Whether the server can store the text as it is: well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF) without NUL.
bool storable(std::string_view text)
{
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = byte + text.size();
    while (byte < end) {
        const unsigned char lead = *byte;
        if (lead >= 0x01 && lead < 0x80) {
            ++byte;
            continue;
        }
        // The lead byte gives the sequence length: 0xc3 means 2 bytes, 0xe2 means 3, 0xf0 means 4.
        // NUL, stray continuation bytes, 0xc0, 0xc1 and 0xf5 upwards give 0 and are refused.
        const int length = lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        if (length == 0 || end - byte < length)
            return false;
        for (int i = 1; i < length; ++i)
            if ((byte[i] & 0xc0) != 0x80)
                return false;
        // Some lead bytes narrow the second one: after 0xe0 or 0xf0 a low value would be an
        // overlong form, after 0xed a high one a surrogate, and after 0xf4 a high one lies beyond
        // U+10FFFF.
        const unsigned char second = byte[1];
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90) ||
            (lead == 0xf4 && second >= 0x90))
            return false;
        byte += length;
    }
    return true;
}

// Notices (a table that already exists) are not the user's concern.
void ignoreNotice(void*, const char*) {}

} // namespace

// Copies of Rows share one result, which is cleared with the last of them. PQclear accepts null,
// so an empty Rows needs no special case.
TeamConnection::Rows::Rows(PGresult* result) : result_(result, &PQclear) {}

int TeamConnection::Rows::size() const
{
    return result_ ? PQntuples(result_.get()) : 0;
}

bool TeamConnection::Rows::isNull(int row, int column) const
{
    return !result_ || PQgetisnull(result_.get(), row, column);
}

std::string TeamConnection::Rows::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    // The length is taken from libpq, so the text is copied without searching for its end.
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}

std::unique_ptr<TeamConnection> TeamConnection::open(const TeamUri& uri, std::string* problem)
{
    if (!uri.usable()) {
        if (problem)
            *problem = uri.problem();
        return nullptr;
    }
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : uri.parameters()) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    // libpq finds the end of both arrays by a null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 lets a dbname value that is itself a connection string be expanded into its
    // parts.
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!connection) {
        if (problem)
            *problem = "cannot connect to " + uri.server() + ": out of memory";
        return nullptr;
    }
    // A failed attempt still returns an object that must be finished, and its message has to be
    // copied before that, as PQfinish frees it.
    if (PQstatus(connection) != CONNECTION_OK) {
        if (problem)
            *problem = "cannot connect to " + uri.server() + ": " + oneLine(PQerrorMessage(connection));
        PQfinish(connection);
        return nullptr;
    }
    PQsetNoticeProcessor(connection, &ignoreNotice, nullptr);
    // Texts are checked and repaired as UTF-8 before COPY, so the session must read them as UTF-8
    // whatever the server's default is.
    if (PQsetClientEncoding(connection, "UTF8") != 0) {
        if (problem)
            *problem = "cannot connect to " + uri.server() + ": " + oneLine(PQerrorMessage(connection));
        PQfinish(connection);
        return nullptr;
    }
    return std::unique_ptr<TeamConnection>(new TeamConnection(connection));
}

TeamConnection::TeamConnection(PGconn* connection) : connection_(connection) {}

TeamConnection::~TeamConnection()
{
    PQfinish(connection_);
}

std::string TeamConnection::oneLine(const char* message)
{
    // libpq repeats the same line when it tried twice (with TLS and without): say it once.
    std::vector<std::string> seen;
    std::string line;
    std::string part;
    // Ends one line of the message: trailing spaces go, and an empty or already seen line is
    // dropped. "a\nb\na\n" becomes "a b".
    const auto endPart = [&] {
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        if (!part.empty() && std::find(seen.begin(), seen.end(), part) == seen.end()) {
            line += (line.empty() ? "" : " ") + part;
            seen.push_back(part);
        }
        part.clear();
    };
    for (const char* c = message ? message : ""; *c; ++c) {
        if (*c == '\n' || *c == '\r') {
            endPart();
        } else if (*c != '\t' || !(part.empty() || part.back() == ' ')) {
            part.push_back(*c == '\t' ? ' ' : *c);
        }
    }
    endPart();
    return line;
}

// Returns false in every case, so callers can fail and return in one statement. The fallback
// serves when libpq has no message.
bool TeamConnection::fail(const char* fallback)
{
    problem_ = oneLine(PQerrorMessage(connection_));
    if (problem_.empty())
        problem_ = fallback;
    return false;
}

// Calls libpq directly instead of run(), which would clear the reason being kept.
void TeamConnection::rollback()
{
    if (!lost())
        PQclear(PQexec(connection_, "ROLLBACK"));
}

bool TeamConnection::lost() const
{
    return PQstatus(connection_) != CONNECTION_OK;
}

bool TeamConnection::run(const std::string& sql, const std::vector<const std::string*>& parameters, Rows* rows)
{
    problem_.clear();
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string* parameter : parameters) {
        values.push_back(parameter ? parameter->c_str() : nullptr);
        lengths.push_back(parameter ? static_cast<int>(parameter->size()) : 0);
    }
    // Without parameters the simple protocol runs it, which also takes several statements.
    PGresult* result = values.empty() ? PQexec(connection_, sql.c_str())
                                      : PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                     values.data(), lengths.data(), nullptr, 0);
    // PQresultStatus reports a null result as a fatal error, so running out of memory also ends in
    // the failure branch.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PQclear(result);
        return fail("the statement failed");
    }
    // From here the result belongs to the caller's Rows, or is freed at once when nobody wants it.
    if (rows)
        *rows = Rows(result);
    else
        PQclear(result);
    return true;
}

bool TeamConnection::exec(const std::string& sql, const std::vector<const std::string*>& parameters)
{
    return run(sql, parameters, nullptr);
}

bool TeamConnection::query(const std::string& sql, const std::vector<const std::string*>& parameters, Rows& rows)
{
    return run(sql, parameters, &rows);
}

bool TeamConnection::copyIn(const std::string& copySql, const std::string& data)
{
    problem_.clear();
    PGresult* started = PQexec(connection_, copySql.c_str());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    // The start result is freed before fail(), which reads its message from the connection and not
    // from the result.
    PQclear(started);
    if (!copying)
        return fail("COPY failed");
    bool ok = PQputCopyData(connection_, data.data(), static_cast<int>(data.size())) == 1 &&
              PQputCopyEnd(connection_, nullptr) == 1;
    if (!ok)
        fail("COPY failed");
    // libpq takes no further command until PQgetResult has returned null, so results are read even
    // after a failure. The first failure's reason stands, because later results are checked only
    // while ok holds. A lost connection ends the loop early.
    while (PGresult* result = PQgetResult(connection_)) {
        if (ok && PQresultStatus(result) != PGRES_COMMAND_OK)
            ok = fail("COPY failed");
        PQclear(result);
        if (lost())
            break;
    }
    return ok;
}

void TeamConnection::appendCopyField(std::string& out, std::string_view text)
{
    if (!storable(text)) {
        // Qt puts U+FFFD in place of malformed bytes but keeps NUL, which is replaced separately.
        // The converted text passes the check, so the call below recurses just once.
        QString valid = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        valid.replace(QChar(0), QChar::ReplacementCharacter);
        appendCopyField(out, valid.toStdString());
        return;
    }
    // Runs without anything to escape are appended whole.
    size_t run = 0;
    // With a, tab, b: at index 1 the run "a" is appended, then the two characters of the escape,
    // and the run restarts at 2; the append after the loop adds "b".
    for (size_t i = 0; i < text.size(); ++i) {
        const char* escape = nullptr;
        switch (text[i]) {
        case '\\': escape = "\\\\"; break;
        case '\t': escape = "\\t"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        default: continue;
        }
        out.append(text.data() + run, i - run);
        out.append(escape, 2);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

void TeamConnection::appendCopyNull(std::string& out)
{
    // This cannot be confused with a text of the same two characters, whose backslash
    // appendCopyField doubles.
    out += "\\N";
}

} // namespace norvalis
