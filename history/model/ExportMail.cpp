#include "history/model/ExportMail.h"

namespace norvalis {

MailMessage ExportMail::message(const std::string& mailTitle, const std::string& timeStr, const std::string& csvBytes)
{
    MailMessage mail;
    mail.to = {kRecipient};
    mail.subject = mailTitle;
    mail.body = kBody;
    mail.bodyIsHtml = true;
    // "text/csv": a bare "csv" is no MIME type, and mail clients then treat the file as unknown data.
    mail.attachments = {{timeStr + ".csv", kAttachmentType, csvBytes}};
    return mail;
}

} // namespace norvalis
