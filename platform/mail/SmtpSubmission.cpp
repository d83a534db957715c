/*
 * Checks a mail and its account, runs one libcurl transfer for it and turns the outcome into an
 * SmtpResult. The URL, sender, recipients and password are checked before any connection is
 * opened, so a bad setting gets a reason of its own. During the blocking transfer libcurl calls
 * back into readUpload for the message text and into keepServerReply for the protocol trace. Both
 * work on locals of submit(), which must stay alive until the handle is cleaned up.
 */
#include "platform/mail/SmtpSubmission.h"

#include "platform/Log.h"
#include "platform/mail/CurlLibrary.h"
#include "platform/mail/CurlUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace norvalis {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTimeoutSeconds = 120;

// A read position in a message text that is only pointed to, so the text must outlive the
// transfer. `done` never passes the size of the text, which keeps the subtraction in readUpload
// from wrapping.
struct Upload {
    const std::string* text;
    std::size_t done = 0;
};

// libcurl calls this until it returns 0, which ends the upload. A text of 20000 bytes read through
// a buffer of 16384 goes out as 16384, then 3616, then 0 bytes.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->text->size() - upload->done);
    std::memcpy(buffer, upload->text->data() + upload->done, n);
    upload->done += n;
    return n;
}

// What the protocol trace leaves us: the server's last error reply (4xx, 5xx). Only incoming
// lines are looked at, since outgoing ones carry the login; and a reply inside the login
// exchange is kept as its code alone, since a server may repeat the AUTH line (the password
// in base64) in its error text.
struct ServerReply {
    std::string line;
    bool inLogin = false;
};

int keepServerReply(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    auto* reply = static_cast<ServerReply*>(user);
    // The data carries no terminating zero, so its length has to come from `size`.
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT && (text.starts_with("AUTH ") || text.starts_with("auth ")))
        reply->inLogin = true;
    // A 3xx reply returns before inLogin is cleared, so a 535 that follows a 334 is still cut to
    // its code.
    if (type != CURLINFO_HEADER_IN || text.empty() || text[0] == '3')
        return 0; // 334: the login goes on
    if (text[0] == '4' || text[0] == '5') {
        reply->line = reply->inLogin ? std::string(text.substr(0, 3)) + " (the reply to the login is not shown)"
                                     : std::string(text);
        // The line end of the reply would otherwise split the log line that the reason ends up in.
        while (!reply->line.empty() && (reply->line.back() == '\n' || reply->line.back() == '\r'))
            reply->line.pop_back();
    }
    reply->inLogin = false;
    return 0;
}

// Empty when the URL cannot be parsed; isLoopbackServer() then answers false, so such a server
// never gets the plain connection.
std::string hostOf(const std::string& text)
{
    const std::optional<CurlUrl::Parts> url = CurlUrl::parse(text);
    return url ? url->host : std::string();
}

bool isSmtpsUrl(const std::string& url)
{
    return url.rfind("smtps://", 0) == 0 || url.rfind("SMTPS://", 0) == 0;
}

// Frees the recipient list on every way out of submit(), the early returns included; libcurl
// accepts a null list here.
struct CurlSlist {
    const CurlLibrary& curl;
    curl_slist* list = nullptr;
    ~CurlSlist() { curl.slist_free_all(list); }
};

SmtpResult failed(std::string reason)
{
    return {false, std::move(reason)};
}

} // namespace

// Judged from the text alone, without a lookup: a name other than localhost does not count, even
// if it resolves to a loopback address.
bool SmtpSubmission::isLoopbackServer(const std::string& url)
{
    std::string host = hostOf(url);
    // inet_pton refuses the brackets of an IPv6 host, so "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

void SmtpSubmission::initialise()
{
    static std::once_flag initialised;
    // Concurrent callers wait here until the first one has finished, so none goes on with a
    // library that is half set up.
    std::call_once(initialised, [] {
        if (const CurlLibrary* library = CurlLibrary::load())
            library->global_init(CURL_GLOBAL_DEFAULT);
    });
}

SmtpResult SmtpSubmission::send(const MailAccount& account, const MailMessage& message)
{
    const SmtpResult result = submit(account, message);
    logResult(account, result);
    return result;
}

void SmtpSubmission::logResult(const MailAccount& account, const SmtpResult& result)
{
    // The server is named only on success, when submit() has already found no login inside its
    // URL.
    Log::line(result.sent ? "mail: sent through " + account.server : "mail: not sent: " + result.reason);
}

SmtpResult SmtpSubmission::submit(const MailAccount& account, const MailMessage& message)
{
    if (const std::string problem = MailAccount::serverProblem(account.server); !problem.empty())
        return failed("mailServer: " + problem); // the URL itself may hold a password
    // This is the envelope sender, taken from the account; the From header is written from
    // message.from and may differ.
    const std::string sender = MailMessage::envelopeAddress(account.from);
    if (sender.empty())
        return failed("mailFrom is not a usable sender address: \"" + account.from + "\"");
    const CurlLibrary* library = CurlLibrary::load();
    if (!library)
        return failed(CurlLibrary::kMissing);
    CurlSlist recipients{*library};
    // One unusable recipient refuses the whole mail, so it never goes out to only some of them.
    for (const std::string& to : message.to) {
        const std::string address = MailMessage::envelopeAddress(to);
        if (address.empty())
            return failed("not a usable recipient address: \"" + to + "\"");
        recipients.list = library->slist_append(recipients.list, ("<" + address + ">").c_str());
    }
    if (!recipients.list)
        return failed("the mail has no recipient");
    const MailAccount::Password password = account.password();
    if (!password.value)
        return failed(password.problem);

    initialise();
    CURL* curl = library->easy_init();
    if (!curl)
        return failed("cannot start libcurl");
    const std::string text = message.toRfc5322();
    Upload upload{&text};
    ServerReply serverReply;
    char error[CURL_ERROR_SIZE] = {};
    const bool plainAllowed = !isSmtpsUrl(account.server) && isLoopbackServer(account.server);
    library->easy_setopt(curl, CURLOPT_URL, account.server.c_str());
    library->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // libcurl reads this option from variable arguments as a long, hence the casts of the enum
    // values.
    library->easy_setopt(curl, CURLOPT_USE_SSL, plainAllowed ? static_cast<long>(CURLUSESSL_NONE) : static_cast<long>(CURLUSESSL_ALL));
    library->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A proxy (all_proxy and the like) is another machine: never one on the way to loopback,
    // where the mail and the login go in the clear. Elsewhere TLS to the server is required
    // above, so a proxy only ever carries what it cannot read.
    if (isLoopbackServer(account.server))
        library->easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (!account.user.empty()) {
        library->easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
        library->easy_setopt(curl, CURLOPT_PASSWORD, password.value->c_str());
    }
    // libcurl copies string options, so this temporary may die at once. It does not copy the
    // recipient list, which must last through the transfer.
    library->easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + sender + ">").c_str());
    library->easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    library->easy_setopt(curl, CURLOPT_READFUNCTION, &readUpload);
    library->easy_setopt(curl, CURLOPT_READDATA, &upload);
    library->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    library->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    library->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    library->easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &keepServerReply);
    library->easy_setopt(curl, CURLOPT_DEBUGDATA, &serverReply);
    library->easy_setopt(curl, CURLOPT_VERBOSE, 1L); // into keepServerReply, never to the terminal
    library->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    library->easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe when submit() runs
    // on a worker thread.
    library->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = library->easy_perform(curl);
    library->easy_cleanup(curl);
    if (code == CURLE_OK)
        return {true, {}};
    // libcurl can fail without filling the buffer, and then the general text for the code is used.
    // The buffer is a local, so it is still readable after the cleanup.
    std::string reason = *error ? error : library->easy_strerror(code);
    if (code == CURLE_USE_SSL_FAILED)
        reason += " (the server offers no STARTTLS; nothing was sent)";
    if (!serverReply.line.empty())
        reason += "; server said: " + serverReply.line;
    return failed(reason);
}

} // namespace norvalis
