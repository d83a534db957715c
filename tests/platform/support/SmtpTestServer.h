#pragma once

#include "tests/platform/support/ServerScript.h"

#include <filesystem>
#include <string>
#include <vector>

namespace norvalis::test {

// A real SMTP server (Debian's aiosmtpd, run by smtp_server.py beside this file) on `host`,
// delivering into a Maildir. port() is 0 when it did not start. Stopped when destroyed.
class SmtpTestServer : public ServerScript {
public:
    SmtpTestServer(const std::string& host, const std::filesystem::path& maildir,
                   const std::vector<std::string>& extraArguments = {})
        : ServerScript("smtp_server.py", arguments(host, maildir, extraArguments))
    {
    }

private:
    static std::vector<std::string> arguments(const std::string& host, const std::filesystem::path& maildir,
                                              const std::vector<std::string>& extra)
    {
        std::vector<std::string> all = {host, maildir.string()};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
};

} // namespace norvalis::test
