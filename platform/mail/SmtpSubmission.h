#pragma once

#include "platform/mail/MailAccount.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpResult.h"

#include <string>

namespace norvalis {

// Hands a mail to the account's SMTP server through libcurl and waits for the answer.
// - smtps:// is TLS from the start; smtp:// to any host but loopback must switch to TLS with
//   STARTTLS before anything else, so a server that does not offer it gets no login and no
//   mail. Certificates and host names are checked.
// - smtp:// to loopback (127.0.0.0/8, ::1, localhost) stays plain: nothing leaves the machine.
// - No proxy is used for a loopback server; elsewhere a proxy only carries TLS to the server.
// - The password is given to libcurl only; the protocol trace kept for the reason holds the
//   server's replies alone, and of a reply to the login only its code.
class SmtpSubmission {
public:
    // Submits and logs the outcome.
    static SmtpResult send(const MailAccount& account, const MailMessage& message);
    // Submits without logging: safe on a worker thread once initialise() has run on the main
    // thread. The caller logs the outcome with logResult() where it handles it.
    static SmtpResult submit(const MailAccount& account, const MailMessage& message);
    static void logResult(const MailAccount& account, const SmtpResult& result);
    // Sets libcurl up for the process; once is enough, later calls do nothing.
    static void initialise();

    // Whether the host of an smtp:// or smtps:// URL is a loopback address.
    static bool isLoopbackServer(const std::string& url);
};

} // namespace norvalis
