// norvalis-cli export: writes a record's export file as the report screen does, into the
// documents folder under the export time (or to --output FILE), and prints the path written.
// Each format is one entry of kFormats: the files the report screen writes too (ExportFormat),
// and the CLI's own JSON and RFC 4180 files.
#include "cli/CliCommand.h"
#include "cli/RecordCommands.h"
#include "cli/GuiApplication.h"
#include "cli/RecordExport.h"
#include "cli/ReportInput.h"
#include "history/model/CsvExport.h"
#include "history/model/ExportFormat.h"
#include "platform/WholeFile.h"
#include "platform/Log.h"
#include "storage/ServiceDao.h"
#include "verdict/VerdictDefaults.h"

#include <algorithm>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kRejudge = "--rejudge";

using Writer = std::function<bool(const ReportInput& input, const RecordReport& report,
                                   const std::filesystem::path& path, std::string* error)>;

struct CliFormat {
    const char* flag;
    const char* extension; // of the file named after the export time
    // Writes the whole file or none of it; false with the cause in `error`.
    Writer write;
    bool rejudges = false; // takes --rejudge
};

// --rejudge is parsed as one more flag beside the format's, so it is looked up in the same list.
bool rejudging(const ReportInput& input)
{
    return std::find(input.flags.begin(), input.flags.end(), kRejudge) != input.flags.end();
}

// Whether everything asked of a read-only connection was read; false with the cause in `error`.
bool readWhole(const ServiceDao& dao, std::string* error)
{
    // The cause is both the answer and the message: empty text counts as success, and lastError is
    // asked only of an open connection.
    const std::string cause = dao.isOpen() ? dao.lastError() : "cannot open the database";
    if (!cause.empty() && error)
        *error = cause;
    return cause.empty();
}

// The verdicts stored with the record's captures, read through a read-only connection of their own.
bool readVerdicts(const ReportInput& input, const RecordReport& report, ExportFormat::Verdicts& verdicts,
                  std::string* error)
{
    // The log is silenced while the connection is in use, as a failure reaches the caller through
    // error instead. The inner block ends the connection before the previous sink returns, so
    // anything logged on closing is swallowed too.
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    bool read = false;
    {
        ServiceDao dao(input.database(), ServiceDao::Access::ReadOnly);
        // A report without a record leaves the map empty, which is no failure in itself; readWhole
        // still runs, so a database that cannot be opened is reported either way. The map is keyed
        // by dataId, so a later verdict with the same id replaces the earlier one.
        if (report.record())
            dao.forEachVerdictOfId(report.record()->recordId(),
                                   [&verdicts](const CaptureVerdict& verdict) { verdicts[verdict.dataId] = verdict; });
        read = readWhole(dao, error);
    }
    Log::setSink(previous);
    return read;
}

// A file the report screen writes too, written the screen's way.
CliFormat shared(const ExportFormat& format)
{
    // The lambda holds format by reference, so the ExportFormat must live as long as the kFormats
    // entry made from it.
    const Writer write = [&format](const ReportInput& input, const RecordReport& report,
                                   const std::filesystem::path& path, std::string* error) {
        // Kept in a local so that the application lives until format.write has returned. It is
        // null for formats that draw nothing, and also when an application runs already, which
        // then serves the drawing.
        const std::unique_ptr<QGuiApplication> application = format.drawn ? GuiApplication::ensure() : nullptr;
        ExportFormat::Verdicts verdicts;
        // Only formats that use verdicts open the second connection; the others are written with
        // an empty map.
        if (format.usesVerdicts && !readVerdicts(input, report, verdicts, error))
            return false;
        return format.write(report, verdicts, path, error);
    };
    // rejudges keeps its default of false, so --rejudge is refused for these formats.
    return {format.flag, format.extension, write};
}

// The measurements' kept frames and verdicts, read through a read-only connection of their own.
std::optional<RecordExport> recordExport(const ReportInput& input, const RecordReport& report, std::string* error)
{
    // Stays empty without --rejudge, which is how RecordExport learns whether a second verdict is
    // wanted.
    std::optional<ReadingJudge> rejudge;
    if (rejudging(input))
        rejudge = VerdictDefaults::judge();
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    std::vector<std::optional<CapturedReading>> readings;
    std::vector<std::optional<CaptureVerdict>> verdicts;
    bool read = false;
    {
        ServiceDao dao(input.database(), ServiceDao::Access::ReadOnly);
        // Both lists gain one entry per measurement, an empty one where nothing can be read, so
        // that entry i of each belongs to measurement i of the report.
        for (const MeasureData& measure : report.measures()) {
            readings.push_back(dao.isOpen() ? CapturedReading::of(dao, measure.dataId()) : std::nullopt);
            verdicts.push_back(dao.isOpen() ? dao.findCaptureVerdict(measure.dataId()) : std::nullopt);
        }
        // Asked inside the block, while the connection still exists to tell its last error.
        read = readWhole(dao, error);
    }
    Log::setSink(previous);
    // A failed read drops the lists altogether; otherwise its gaps would pass for measurements
    // that have no stored frame or verdict.
    if (!read)
        return std::nullopt;
    return RecordExport(report, std::move(readings), std::move(verdicts), rejudge);
}

bool writeJson(const ReportInput& input, const RecordReport& report, const std::filesystem::path& path,
               std::string* error)
{
    // An empty result means the read failed and error is already filled, so the file is not
    // touched; otherwise error comes from the write.
    const std::optional<RecordExport> out = recordExport(input, report, error);
    return out && WholeFile::write(path, out->json(), error);
}

bool writeRfc4180(const ReportInput& input, const RecordReport& report, const std::filesystem::path& path,
                  std::string* error)
{
    const std::optional<RecordExport> out = recordExport(input, report, error);
    return out && WholeFile::write(path, out->rfc4180(), error);
}

// The table drives the flags accepted by exportFile, the lookup of the chosen format, the default
// extension and the --rejudge check, so a new format needs an entry here and a line in kUsage.
const std::vector<CliFormat> kFormats = {
    shared(ExportFormat::csv()),
    {"--json", ".json", &writeJson, true},
    {"--rfc4180", ".csv", &writeRfc4180, true},
    shared(ExportFormat::pdf()),
    shared(ExportFormat::testReport()),
};

constexpr const char* kUsage =
    "usage: norvalis-cli export RECORD_ID FORMAT [--rejudge] [--documents DIR] [--output FILE]\n"
    "Writes the record's export file into the documents folder, named after the export time\n"
    "(yyyyMMddHHmmss), or to FILE, and prints the path written. The file is replaced only\n"
    "once it is written whole; a FIFO or a device as FILE (/dev/stdout) is written into.\n"
    "FORMAT is one of:\n"
    "  --csv       the report text in UTF-16 (little-endian, after the byte-order mark FF FE)\n"
    "  --json      the record, its measurements with every stored text, the reading decoded\n"
    "              from the frame kept with each capture, and the verdict it was given when it\n"
    "              was captured: one JSON document\n"
    "  --rfc4180   one measurement per row with its stored verdict, every field quoted, CRLF\n"
    "              line ends, UTF-8 after the byte-order mark EF BB BF (for spreadsheets)\n"
    "  --pdf       the one-page PDF report\n"
    "  --report    the test report: a PDF of as many pages as the record needs, on the paper\n"
    "              of the setting paperSize (a4, the default, or letter), with the verdicts\n"
    "              stored with the captures\n"
    "--rejudge (with --json or --rfc4180) adds beside the stored verdict the reading's verdict\n"
    "under today's settings (\"rejudged\"), decoded again from the kept frame.\n";

// Goes to standard error, which keeps standard output for the path, the exported data or the
// requested help.
int usageError(const std::string& problem)
{
    std::fprintf(stderr, "norvalis-cli export: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

int runExport(const std::vector<std::string>& args)
{
    // No database is named here, so input.file stays empty and input.database() settles which one
    // is read.
    return RecordCommands::exportFile(args, std::nullopt);
}

[[maybe_unused]] const bool registered =
    CliCommand::addDocument("export", &runExport);

} // namespace

// Checks the arguments, loads the report, writes it and prints the path, stopping at the first
// step that fails. Wrong arguments and a record that cannot be read return kExitUsage; a file that
// cannot be written returns kExitFailure.
int RecordCommands::exportFile(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& database)
{
    std::vector<std::string> flags = {kRejudge};
    for (const CliFormat& format : kFormats)
        flags.push_back(format.flag);
    ReportInput input = ReportInput::parse(args, flags, true);
    // Set after parse, which returns a fresh ReportInput, and before load, which needs to know the
    // database.
    input.file = database;
    // Looked at before problem, so help wins with a successful exit when both are set.
    if (input.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (!input.problem.empty())
        return usageError(input.problem);
    const bool rejudge = rejudging(input);
    // The list holds the format flag and --rejudge together: --json counts 1 and --json --rejudge
    // counts 2, while --json --csv counts 2 without --rejudge and is refused.
    if (input.flags.size() != (rejudge ? 2u : 1u))
        return usageError("needs exactly one FORMAT");
    const auto format = std::find_if(kFormats.begin(), kFormats.end(), [&](const CliFormat& f) {
        return std::find(input.flags.begin(), input.flags.end(), f.flag) != input.flags.end();
    });
    // --csv --rejudge has the right count and passes the check above, so the pairing itself is
    // refused here.
    if (rejudge && !format->rejudges)
        return usageError(std::string(kRejudge) + " goes with --json or --rfc4180, not " + format->flag);

    std::string error;
    const std::optional<RecordReport> report = input.load(&error);
    if (!report) {
        std::fprintf(stderr, "norvalis-cli export: cannot read %s: %s\n", input.database().c_str(), error.c_str());
        return kExitUsage;
    }
    // A path from --output is used as given, with no extension added; only the default name takes
    // the format's, so --rfc4180 yields a name ending in .csv.
    const std::filesystem::path path =
        input.output ? *input.output : input.folder() / (CsvExport::getExportTime() + format->extension);
    if (!format->write(input, *report, path, &error)) {
        std::fprintf(stderr, "norvalis-cli export: cannot write %s: %s\n", path.c_str(), error.c_str());
        return kExitFailure;
    }
    // Written into a pipe or a device (standard output, say), the path would follow the data.
    std::error_code ignored;
    // With an error_code the check does not throw; a path whose status cannot be read counts as
    // not regular and is not printed.
    if (std::filesystem::is_regular_file(path, ignored))
        std::printf("%s\n", path.c_str());
    return kExitOk;
}

} // namespace norvalis::cli
