// norvalis-cli records / measurements: the saved records, and one record's measurements, as
// JSON Lines. The database is opened read-only, so listing never creates or changes a file.
#include "cli/CliCommand.h"
#include "cli/Json.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "storage/ServiceDao.h"

#include <QString>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kRecordsUsage =
    "usage: norvalis-cli records [--documents DIR]\n"
    "Lists the saved records as JSON Lines, oldest first.\n";
constexpr const char* kMeasurementsUsage =
    "usage: norvalis-cli measurements RECORD_ID [--documents DIR]\n"
    "Lists the measurements of one record as JSON Lines, in capture order.\n";

struct Options {
    std::optional<std::filesystem::path> documents;
    std::vector<std::string> operands;
    bool help = false;
    std::string problem; // set when the arguments are wrong
};

Options parse(const std::vector<std::string>& args)
{
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--documents" && i + 1 < args.size())
            options.documents = args[++i];
        else if (arg.rfind("--documents=", 0) == 0)
            options.documents = arg.substr(12);
        else if (arg.rfind("-", 0) == 0 && arg.size() > 1 && !std::isdigit(static_cast<unsigned char>(arg[1])))
            options.problem = arg == "--documents" ? "--documents needs a folder" : "unknown option " + arg;
        else
            options.operands.push_back(arg);
    }
    return options;
}

// An explicit folder, or the documents folder; listing never creates either.
std::filesystem::path databaseFile(const Options& options)
{
    const std::filesystem::path folder = options.documents ? *options.documents : DocumentsFolder::location();
    return folder / ServiceDao::kFileName;
}

int usageError(const char* command, const std::string& problem, const char* usage)
{
    std::fprintf(stderr, "norvalis-cli %s: %s\n%s", command, problem.c_str(), usage);
    return kExitUsage;
}

// Runs `query` on a read-only connection and prints its lines, or one error line (exit 2) when
// the database cannot be read. The storage layer's own log lines are folded into that line.
int list(const char* command, const std::filesystem::path& file,
         const std::function<std::vector<std::string>(ServiceDao&)>& query)
{
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    std::vector<std::string> lines;
    std::string error;
    {
        ServiceDao dao(file, ServiceDao::Access::ReadOnly);
        if (dao.isOpen())
            lines = query(dao);
        error = dao.lastError();
    }
    Log::setSink(previous);
    if (!error.empty()) {
        std::fprintf(stderr, "norvalis-cli %s: cannot read %s: %s\n", command, file.c_str(), error.c_str());
        return kExitUsage;
    }
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return kExitOk;
}

// Texts another program stored may hold invalid UTF-8; each bad sequence becomes U+FFFD so the
// line stays valid JSON.
std::string field(const char* name, const std::string& text)
{
    const std::string valid = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
    return std::string("\"") + name + "\":" + Json::string(valid);
}

std::string field(const char* name, int value)
{
    return std::string("\"") + name + "\":" + std::to_string(value);
}

// A JSON object of the fields, in the order given.
std::string object(std::initializer_list<std::string> fields)
{
    std::string out = "{";
    for (const std::string& member : fields) {
        if (out.size() > 1)
            out += ',';
        out += member;
    }
    out += '}';
    return out;
}

std::string recordLine(const RecordData& record)
{
    return object({field("recordId", record.recordId()), field("projectName", record.projectName()),
                   field("company", record.company()), field("operators", record.operators()),
                   field("addres", record.addres()), field("startTime", record.startTime()),
                   field("endTime", record.endTime()), field("dates", record.dates()),
                   field("samples", record.samples()), field("serial", record.serial())});
}

std::string measureLine(const MeasureData& measure)
{
    return object({field("dataId", measure.dataId()), field("recordId", measure.recordId()),
                   field("dataName", measure.dataName()), field("function", measure.function()),
                   field("parameters", measure.parameters()), field("result", measure.result()),
                   field("dateTime", measure.dateTime()), field("comments", measure.comments()),
                   field("recordName", measure.recordName())});
}

int runRecords(const std::vector<std::string>& args)
{
    const Options options = parse(args);
    if (options.help) {
        std::fputs(kRecordsUsage, stdout);
        return kExitOk;
    }
    if (!options.problem.empty() || !options.operands.empty())
        return usageError("records", options.problem.empty() ? "unexpected argument " + options.operands[0] : options.problem,
                          kRecordsUsage);
    return list("records", databaseFile(options), [](ServiceDao& dao) {
        std::vector<std::string> lines;
        for (const RecordData& record : dao.findRecordForm())
            lines.push_back(recordLine(record));
        return lines;
    });
}

std::optional<int> parseId(const std::string& text)
{
    int id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return id;
}

int runMeasurements(const std::vector<std::string>& args)
{
    const Options options = parse(args);
    if (options.help) {
        std::fputs(kMeasurementsUsage, stdout);
        return kExitOk;
    }
    if (!options.problem.empty())
        return usageError("measurements", options.problem, kMeasurementsUsage);
    if (options.operands.size() != 1)
        return usageError("measurements", "needs exactly one RECORD_ID", kMeasurementsUsage);
    const std::optional<int> recordId = parseId(options.operands[0]);
    if (!recordId)
        return usageError("measurements", "RECORD_ID must be an integer, not " + options.operands[0], kMeasurementsUsage);
    return list("measurements", databaseFile(options), [id = *recordId](ServiceDao& dao) {
        std::vector<std::string> lines;
        for (const MeasureData& measure : dao.findMeasureofId(id))
            lines.push_back(measureLine(measure));
        return lines;
    });
}

[[maybe_unused]] const bool registeredRecords = CliCommand::add({"records", "list the saved records (JSON Lines)", &runRecords});
[[maybe_unused]] const bool registeredMeasurements =
    CliCommand::add({"measurements", "list a record's measurements (JSON Lines)", &runMeasurements});

} // namespace

} // namespace norvalis::cli
