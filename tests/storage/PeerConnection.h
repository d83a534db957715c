#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace norvalis::test {

// A second, plain sqlite3 connection to a database file: another screen's lock holder, or an
// independent reader that checks what ServiceDao left in the file.
class PeerConnection {
public:
    explicit PeerConnection(const std::filesystem::path& file);
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // Runs fixed statement text; false (with the message in error()) when it fails.
    bool exec(const std::string& sql);
    // The first column of the first row as text ("" when there is none).
    std::string scalar(const std::string& sql);
    const std::string& error() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

} // namespace norvalis::test
