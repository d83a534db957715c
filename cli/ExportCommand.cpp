// norvalis-cli export: writes a record's export file as the report screen does, into the
// documents folder under the export time (or to --output FILE), and prints the path written.
// Each format is one entry of kFormats.
#include "cli/CliCommand.h"
#include "cli/RecordCommands.h"
#include "cli/RecordExport.h"
#include "cli/ReportInput.h"
#include "history/model/CsvExport.h"
#include "platform/WholeFile.h"
#include "platform/Log.h"
#include "storage/ServiceDao.h"
#include "verdict/VerdictDefaults.h"
#include "history/model/ReportPdf.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

struct ExportFormat {
    const char* flag;
    const char* extension; // of the file named after the export time
    // Writes the whole file or none of it; false with the cause in `error`.
    bool (*write)(const ReportInput& input, const RecordReport& report, const std::filesystem::path& path,
                  std::string& error);
};

bool writeCsv(const ReportInput&, const RecordReport& report, const std::filesystem::path& path, std::string& error)
{
    return CsvExport::write(path, report.text(), &error);
}

// The measurements' kept frames, read through a read-only connection of their own.
std::optional<RecordExport> recordExport(const ReportInput& input, const RecordReport& report, std::string& error)
{
    const ReadingJudge judge = VerdictDefaults::judge();
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    std::vector<std::optional<CapturedReading>> readings;
    {
        ServiceDao dao(input.database(), ServiceDao::Access::ReadOnly);
        for (const MeasureData& measure : report.measures())
            readings.push_back(dao.isOpen() ? CapturedReading::of(dao, measure.dataId()) : std::nullopt);
        error = dao.isOpen() ? dao.lastError() : "cannot open the database";
    }
    Log::setSink(previous);
    if (!error.empty())
        return std::nullopt;
    return RecordExport(report, std::move(readings), judge);
}

bool writeJson(const ReportInput& input, const RecordReport& report, const std::filesystem::path& path,
               std::string& error)
{
    const std::optional<RecordExport> out = recordExport(input, report, error);
    return out && WholeFile::write(path, out->json(), &error);
}

bool writeRfc4180(const ReportInput& input, const RecordReport& report, const std::filesystem::path& path,
                  std::string& error)
{
    const std::optional<RecordExport> out = recordExport(input, report, error);
    return out && WholeFile::write(path, out->rfc4180(), &error);
}

// Fonts need a GUI application; it runs off-screen, so no display is needed.
bool writePdf(const ReportInput&, const RecordReport& report, const std::filesystem::path& path, std::string& error)
{
    std::unique_ptr<QGuiApplication> application;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "norvalis-cli";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    return ReportPdf::of(report).write(path, &error);
}

const std::vector<ExportFormat> kFormats = {
    {"--csv", ".csv", &writeCsv},
    {"--json", ".json", &writeJson},
    {"--rfc4180", ".csv", &writeRfc4180},
    {"--pdf", ".pdf", &writePdf},
};

constexpr const char* kUsage =
    "usage: norvalis-cli export RECORD_ID FORMAT [--documents DIR] [--output FILE]\n"
    "Writes the record's export file into the documents folder, named after the export time\n"
    "(yyyyMMddHHmmss), or to FILE, and prints the path written. The file is replaced only\n"
    "once it is written whole; a FIFO or a device as FILE (/dev/stdout) is written into.\n"
    "FORMAT is one of:\n"
    "  --csv       the report text in UTF-16 (little-endian, after the byte-order mark FF FE)\n"
    "  --json      the record, its measurements with every stored text, the reading decoded\n"
    "              from the frame kept with each capture, and its verdict: one JSON document\n"
    "  --rfc4180   one measurement per row with its verdict, every field quoted, CRLF line\n"
    "              ends, UTF-8 after the byte-order mark EF BB BF (for spreadsheets)\n"
    "  --pdf       the one-page PDF report\n";

int usageError(const std::string& problem)
{
    std::fprintf(stderr, "norvalis-cli export: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

int runExport(const std::vector<std::string>& args)
{
    return RecordCommands::exportFile(args, std::nullopt);
}

[[maybe_unused]] const bool registered =
    CliCommand::add({"export", "write a record's export file (--csv, --pdf, --json, --rfc4180)", &runExport});

} // namespace

int RecordCommands::exportFile(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& database)
{
    std::vector<std::string> flags;
    for (const ExportFormat& format : kFormats)
        flags.push_back(format.flag);
    ReportInput input = ReportInput::parse(args, flags, true);
    input.file = database;
    if (input.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (!input.problem.empty())
        return usageError(input.problem);
    if (input.flags.size() != 1)
        return usageError("needs exactly one FORMAT");
    const auto format = std::find_if(kFormats.begin(), kFormats.end(),
                                     [&](const ExportFormat& f) { return input.flags[0] == f.flag; });

    std::string error;
    const std::optional<RecordReport> report = input.load(error);
    if (!report) {
        std::fprintf(stderr, "norvalis-cli export: cannot read %s: %s\n", input.database().c_str(), error.c_str());
        return kExitUsage;
    }
    const std::filesystem::path path =
        input.output ? *input.output : input.folder() / (CsvExport::getExportTime() + format->extension);
    if (!format->write(input, *report, path, error)) {
        std::fprintf(stderr, "norvalis-cli export: cannot write %s: %s\n", path.c_str(), error.c_str());
        return kExitFailure;
    }
    // Written into a pipe or a device (standard output, say), the path would follow the data.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored))
        std::printf("%s\n", path.c_str());
    return kExitOk;
}

} // namespace norvalis::cli
