// norvalis-cli mail: sends a record's export mail (its CSV and test report attached, the subject
// and body the report screen gives it) through the mail account of the settings.
#include "cli/CliCommand.h"
#include "cli/GuiApplication.h"
#include "cli/ReportInput.h"
#include "history/model/CsvExport.h"
#include "history/model/ExportMail.h"
#include "history/model/TestReport.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/mail/MailAccount.h"
#include "platform/mail/SmtpSubmission.h"
#include "storage/ServiceDao.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

// Printed to standard output for help and to standard error after a problem. It ends with its own
// line break because neither caller adds one.
constexpr const char* kUsage =
    "usage: norvalis-cli mail RECORD_ID --to ADDRESS [--documents DIR]\n"
    "Sends the record's export mail (subject: the project name; the CSV and the test report\n"
    "attached) to ADDRESS\n"
    "through the account of the settings (mailServer, mailFrom, mailUser; the password from\n"
    "$NORVALIS_SMTP_PASSWORD or the file named by mailPasswordFile).\n"
    "Exit 0 sent; 1 not sent, with the server's reason; 2 no account, no such record or bad arguments.\n";

// Returns the code it is given, so a caller can report and leave in one statement. The problem is
// an argument and not the format, so a percent sign in it prints as it is.
int fail(const std::string& problem, int code)
{
    std::fprintf(stderr, "norvalis-cli mail: %s\n", problem.c_str());
    return code;
}

// Takes "--to ADDRESS" or "--to=ADDRESS" out of the arguments.
std::optional<std::string> takeRecipient(std::vector<std::string>& args, std::string& problem)
{
    // Stays empty until a recipient is found; when --to is repeated, the last one wins.
    std::optional<std::string> to;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--to=", 0) == 0) {
            to = args[i].substr(5);
        } else if (args[i] == "--to") {
            // A following word that begins with "--" counts as the next option: "--to --documents
            // DIR" is reported as a missing address instead of mailing to "--documents".
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                problem = "--to needs an ADDRESS";
                return std::nullopt;
            }
            to = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    // Replaced only after the whole list was read; the early return above leaves the arguments as
    // they were.
    args = rest;
    if (!to)
        problem = "--to ADDRESS is required";
    return to;
}

// Checks the arguments, then the account, then the record, and draws the report and sends only
// when all three are there. The recipient is taken out first, so the parser gets only the
// remaining arguments.
int runMail(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = arguments;
    std::string problem;
    const std::optional<std::string> to = takeRecipient(args, problem);
    const ReportInput input = ReportInput::parse(args, {}, false);
    // Looked at before any problem, so asking for help succeeds even without --to.
    if (input.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    // No recipient always comes with a text in problem, and that text is shown ahead of the
    // parser's own.
    if (!input.problem.empty() || !to) {
        std::fprintf(stderr, "norvalis-cli mail: %s\n%s", (problem.empty() ? input.problem : problem).c_str(), kUsage);
        return kExitUsage;
    }
    const std::optional<MailAccount> account = MailAccount::fromDefaults(UserDefaults::standardUserDefaults());
    if (!account)
        return fail(MailAccount::kHowToSetUp, kExitUsage);

    std::string error;
    const std::optional<RecordReport> report = input.load(&error);
    if (!report)
        return fail("cannot read " + input.database().string() + ": " + error, kExitUsage);
    if (!report->record())
        return fail("no record " + std::to_string(input.recordId), kExitUsage);

    // The test report beside the CSV, drawn with the verdicts stored with the captures.
    const std::unique_ptr<QGuiApplication> application = GuiApplication::ensure();
    // Declared outside the block because the bytes outlive the database access and the silenced
    // log.
    std::string reportBytes;
    {
        const Log::Sink previous = Log::setSink([](std::string_view) {});
        ServiceDao dao(input.database(), ServiceDao::Access::ReadOnly);
        reportBytes = TestReport::of(*report, dao, TestReport::paperSetting()).document().toStdString();
        Log::setSink(previous);
    }
    MailMessage mail = ExportMail::message(report->record()->projectName(), CsvExport::getExportTime(),
                                           CsvExport::bytes(report->text()), reportBytes);
    mail.to = {*to};
    mail.from = account->from;
    // The reason comes back in the result; the log would only repeat it.
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    const SmtpResult result = SmtpSubmission::send(*account, mail);
    Log::setSink(previous);
    // Only a failed sending exits with kExitFailure; everything that stops the command earlier
    // uses kExitUsage.
    if (!result.sent)
        return fail("not sent: " + result.reason, kExitFailure);
    return kExitOk;
}

[[maybe_unused]] const bool registered =
    CliCommand::addDocument("mail", &runMail);

} // namespace

} // namespace norvalis::cli
