#pragma once

#include <string>

namespace norvalis {

// The outcome of one submission: sent, or not with the reason (the server's reply where there
// was one). A reason never holds the password.
struct SmtpResult {
    bool sent = false;
    std::string reason;
};

} // namespace norvalis
