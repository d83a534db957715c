/*
 * Reads the mail account from the user's settings, checks a server URL and finds the password when
 * it is asked for. The password is not part of the loaded settings: password() looks first at a
 * process-wide copy taken from the environment and then at the file the account names. Problems
 * come back as text or a log line that leaves out the server text and the password.
 */
#include "platform/mail/MailAccount.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/mail/CurlUrl.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace norvalis {

const char* const MailAccount::kHowToSetUp =
    "mail: no mail account is set; set one with: norvalis-cli settings mailServer smtps://HOST:465 "
    "(or smtp://HOST:587), norvalis-cli settings mailFrom ADDRESS, norvalis-cli settings mailUser LOGIN, "
    "and give the password in $NORVALIS_SMTP_PASSWORD or a file named by mailPasswordFile";

namespace {

constexpr const char* kPasswordVariable = "NORVALIS_SMTP_PASSWORD";

// Reads the whole file through an already opened descriptor; the trailing line break that
// editors add is not part of the password.
std::optional<std::string> readPassword(int fd)
{
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // Trailing \n and \r go, so "word\r\n" gives "word"; spaces stay, as they may belong to the
    // password.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

constexpr const char* kCredentialsInUrl =
    "put the login in mailUser and the password outside the settings, not in the URL";

// Whether the text has a user or password part ("user:password@" after the scheme), also when it
// is no URL that libcurl accepts: such a text is never repeated anywhere.
bool holdsCredentials(const std::string& text)
{
    const std::size_t scheme = text.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = text.find_first_of("/?#", start);
    return text.find('@', start) < end;
}

// Guards the stored password and the reading and removal of the variable in
// takePasswordFromEnvironment().
std::mutex environmentMutex;
std::optional<std::string> environmentPassword;

} // namespace

void MailAccount::takePasswordFromEnvironment()
{
    const std::lock_guard lock(environmentMutex);
    const char* value = std::getenv(kPasswordVariable);
    if (!value)
        return;
    // Copied before unsetenv(), as value points into the environment; removing the variable keeps
    // child processes started later from inheriting it. A set but empty variable clears a password
    // stored earlier, an unset one leaves it.
    environmentPassword = *value ? std::optional<std::string>(value) : std::nullopt;
    ::unsetenv(kPasswordVariable);
}

std::optional<MailAccount> MailAccount::fromDefaults(const UserDefaults& defaults)
{
    const std::optional<std::string> server = defaults.stringForKey("mailServer");
    if (!server || server->empty())
        return std::nullopt;
    MailAccount account;
    if (holdsCredentials(*server)) {
        Log::line("mail: mailServer is refused: " + std::string(kCredentialsInUrl));
        return std::nullopt;
    }
    account.server = *server;
    // Missing values become empty; an empty user makes password() skip the lookup.
    account.from = defaults.stringForKey("mailFrom").value_or("");
    account.user = defaults.stringForKey("mailUser").value_or("");
    if (const auto file = defaults.stringForKey("mailPasswordFile"); file && !file->empty())
        account.passwordFile = *file;
    return account;
}

std::string MailAccount::serverProblem(const std::string& text)
{
    std::string problem;
    // parse() fills problem when it fails and leaves it empty otherwise, so an empty result at the
    // end means no objection was found.
    if (const std::optional<CurlUrl::Parts> url = CurlUrl::parse(text, &problem)) {
        if (url->scheme != "smtp" && url->scheme != "smtps")
            problem = "the scheme must be smtp:// or smtps://";
        else if (url->host.empty())
            problem = "no host";
    }
    if (problem.empty() && holdsCredentials(text))
        problem = kCredentialsInUrl;
    return problem;
}

MailAccount::Password MailAccount::password() const
{
    if (user.empty())
        return {std::string(), {}};
    // Has to come before the lock below: it takes the same mutex, which is not recursive.
    takePasswordFromEnvironment();
    {
        const std::lock_guard lock(environmentMutex);
        if (environmentPassword)
            return {*environmentPassword, {}};
    }
    if (!passwordFile)
        return {std::nullopt, "no password for mail user " + user
                                  + ": set $NORVALIS_SMTP_PASSWORD or name a file with mailPasswordFile"};
    return fromFile(*passwordFile);
}

MailAccount::Password MailAccount::fromFile(const std::filesystem::path& file)
{
    const std::string name = file.string();
    // Without blocking, so a FIFO or a device in its place is refused by the check below instead
    // of waiting for a writer; never through a link, which could point anywhere.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {std::nullopt, "cannot open the password file " + name + ": " + std::strerror(errno)};
    struct stat status {};
    std::optional<std::string> value;
    std::string problem;
    // The checks look at the opened descriptor, not the path, so they hold for the very file that
    // is read. Any group or other bit refuses it: 0640 & 0077 leaves 0040, while 0600 leaves 0.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        problem = "the password file " + name + " is not a regular file";
    else if (status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        problem = "the password file " + name + " may be read by others than its owner; refused (chmod 600 " + name
                  + ")";
    else if (!(value = readPassword(fd)))
        problem = "cannot read the password file " + name + ": " + std::strerror(errno);
    ::close(fd);
    return {problem.empty() ? value : std::nullopt, problem};
}

} // namespace norvalis
