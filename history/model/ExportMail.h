#pragma once

#include "platform/mail/MailMessage.h"

#include <string>

namespace norvalis {

// The export mail of a record's report: to "-" (the user fills in the address), the record's
// project name as subject, a short HTML body and the CSV file attached as "text/csv", with the
// test report beside it as "application/pdf".
class ExportMail {
public:
    static constexpr const char* kRecipient = "-";
    static constexpr const char* kBody = "<H5>Norvalis Safety Tester</H5>";
    static constexpr const char* kAttachmentType = "text/csv";
    static constexpr const char* kReportType = "application/pdf";

    // `csvBytes` are the bytes of the CSV file named timeStr + ".csv"; `reportBytes` those of the
    // test report, attached as timeStr + ".pdf" (nothing when empty).
    static MailMessage message(const std::string& mailTitle, const std::string& timeStr, const std::string& csvBytes,
                               const std::string& reportBytes = {});
};

} // namespace norvalis
