// norvalis-cli report: a record's report text, exactly as the report screen builds it, in UTF-8.
#include "cli/CliCommand.h"
#include "cli/RecordCommands.h"
#include "cli/ReportInput.h"

#include <cstdio>

namespace norvalis::cli {

namespace {

constexpr const char* kUsage =
    "usage: norvalis-cli report RECORD_ID [--documents DIR]\n"
    "Prints the report text of one record (the text its CSV export holds) in UTF-8. An unknown\n"
    "record prints the measurement title line only.\n";

// Passes no database, so the file comes from --documents or the documents folder.
int runReport(const std::vector<std::string>& args)
{
    return RecordCommands::report(args, std::nullopt);
}

[[maybe_unused]] const bool registered = CliCommand::addDocument("report", &runReport);

} // namespace

int RecordCommands::report(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& database)
{
    // With no known flags and no output allowed, "--output" and other options end up as unknown
    // options in problem.
    ReportInput input = ReportInput::parse(args, {}, false);
    // When set, this database takes precedence over --documents, which is still parsed but no
    // longer decides the file.
    input.file = database;
    if (input.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (!input.problem.empty()) {
        std::fprintf(stderr, "norvalis-cli report: %s\n%s", input.problem.c_str(), kUsage);
        return kExitUsage;
    }
    std::string error;
    const std::optional<RecordReport> report = input.load(&error);
    if (!report) {
        std::fprintf(stderr, "norvalis-cli report: cannot read %s: %s\n", input.database().c_str(), error.c_str());
        return kExitUsage;
    }
    const std::string& text = report->text();
    // Written by length, so the text goes out byte for byte. The flush belongs to the check: a
    // short text may sit in the buffer, and a full disk would show only when it is written out.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "norvalis-cli report: cannot write the report to standard output\n");
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace norvalis::cli
