#pragma once

#include "platform/mail/MailAttachment.h"

#include <string>
#include <vector>

namespace norvalis {

// One mail: sender, recipients, subject, an HTML or plain body and attachments, written out as
// an RFC 5322 message with MIME parts. Header values lose any line break (no header can be
// injected through a subject or an address) and are folded into lines a server accepts,
// however long the subject.
class MailMessage {
public:
    std::string from;
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    bool bodyIsHtml = false;
    std::vector<MailAttachment> attachments;

    // The message with CRLF line ends; `date` (RFC 5322 form) and `messageId` (without the angle
    // brackets) are given so that a test can fix them.
    std::string toRfc5322(const std::string& date, const std::string& messageId) const;
    // The same with the current local time and a new unique Message-ID.
    std::string toRfc5322() const;

    // The bare address of "Name <a@b>" or "a@b", or empty when it is not a usable address (no
    // '@', spaces, control characters or angle brackets inside).
    static std::string envelopeAddress(const std::string& address);
};

} // namespace norvalis
