#include "history/model/ExportMail.h"

namespace norvalis {

MailMessage ExportMail::message(const std::string& mailTitle, const std::string& timeStr, const std::string& csvBytes,
                                const std::string& reportBytes)
{
    MailMessage mail;
    mail.to = {kRecipient};
    mail.subject = mailTitle;
    mail.body = kBody;
    mail.bodyIsHtml = true;
    // "text/csv": a bare "csv" is no MIME type, and mail clients then treat the file as unknown data.
    mail.attachments = {{timeStr + ".csv", kAttachmentType, csvBytes}};
    if (!reportBytes.empty())
        mail.attachments.push_back({timeStr + ".pdf", kReportType, reportBytes});
    return mail;
}

} // namespace norvalis
