/*
 * Wraps one sqlite3 handle for running statements and reading single values, with failures kept as
 * text in error_. The file must already exist, since the open flags do not include creating it.
 */
#include "tests/storage/PeerConnection.h"

#include <sqlite3.h>

namespace norvalis::test {

PeerConnection::PeerConnection(const std::filesystem::path& file)
{
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        error_ = sqlite3_errmsg(db_);
}

PeerConnection::~PeerConnection()
{
    sqlite3_close_v2(db_);
}

bool PeerConnection::exec(const std::string& sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    // A successful exec clears the old message; a successful scalar leaves it.
    error_ = message ? message : "";
    sqlite3_free(message);
    return code == SQLITE_OK;
}

std::string PeerConnection::scalar(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    std::string value;
    // An SQL NULL also ends up as the empty string.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else
        error_ = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return value;
}

} // namespace norvalis::test
