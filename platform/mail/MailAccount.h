#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace norvalis {

class UserDefaults;

// The SMTP account the export mail goes through, from the settings "mailServer", "mailFrom",
// "mailUser" and "mailPasswordFile". The password is never a setting: it comes from
// $NORVALIS_SMTP_PASSWORD, else from the password file, which only its owner may read.
class MailAccount {
public:
    std::string server; // smtp://HOST:PORT or smtps://HOST:PORT
    std::string from;
    std::string user; // empty: no login
    std::optional<std::filesystem::path> passwordFile;

    // The account of the settings, or nothing when "mailServer" is not set (the platform then
    // cannot compose a mail). A "mailServer" with a login or password inside (a hand-edited
    // file) is refused with a log line that does not repeat it.
    static std::optional<MailAccount> fromDefaults(const UserDefaults& defaults);
    // The log line that tells the user how to set an account up.
    static const char* const kHowToSetUp;

    // What is wrong with a server URL, or empty when it is usable: the scheme is smtp or smtps,
    // there is a host, and no user name or password sits inside the URL.
    static std::string serverProblem(const std::string& url);

    struct Password {
        std::optional<std::string> value; // nothing when it could not be had
        std::string problem;              // why, never containing the password
    };
    // The password for `user`: empty when there is no login. Takes the password out of the
    // environment first (below).
    Password password() const;

    // Moves $NORVALIS_SMTP_PASSWORD out of the environment into this process, so no program it
    // starts later (the browser of the about screen) inherits it; main() calls it first. A
    // variable set again later replaces the kept password, an empty one clears it.
    static void takePasswordFromEnvironment();
};

} // namespace norvalis
