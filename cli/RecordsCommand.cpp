// norvalis-cli records / measurements: the saved records, and one record's measurements, as
// JSON Lines. The database is opened read-only, so listing never creates or changes a file.
#include "cli/CliCommand.h"
#include "cli/CapturedReading.h"
#include "cli/StoredJson.h"
#include "cli/VerdictJson.h"
#include "frame/NumberText.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "storage/ServiceDao.h"
#include "verdict/VerdictDefaults.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kRecordsUsage =
    "usage: norvalis-cli records [--documents DIR]\n"
    "Lists the saved records as JSON Lines, oldest first.\n";
constexpr const char* kMeasurementsUsage =
    "usage: norvalis-cli measurements RECORD_ID [--documents DIR] [--verdict] [--rejudge]\n"
    "Lists the measurements of one record as JSON Lines, in capture order.\n"
    "--verdict adds the verdict stored with each capture when it was taken, with the settings\n"
    "it was judged under; null for a capture kept without one.\n"
    "--rejudge also adds \"rejudged\": the frame kept with each capture decoded again and judged\n"
    "under today's settings (as decode --verdict); null for a capture kept without a frame.\n";

// One struct serves both commands: parse accepts every option either of them knows, and each
// command then refuses what it does not take.
struct Options {
    std::optional<std::filesystem::path> documents;
    std::vector<std::string> operands;
    bool help = false;
    bool verdict = false;
    bool rejudge = false;
    std::string problem; // set when the arguments are wrong
};

// Sorts the arguments into options and operands without stopping at a bad one, so --help is still
// seen after it and, with several problems, the last one is reported.
Options parse(const std::vector<std::string>& args)
{
    // The order of the tests matters. A last "--documents" with no folder after it fails the
    // second test and drops to the unknown-option branch, which gives it its own message. A dash
    // followed by a digit is not an option, so "-5" reaches the operands and can be read as a
    // number.
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--documents" && i + 1 < args.size())
            options.documents = args[++i];
        else if (arg.rfind("--documents=", 0) == 0)
            options.documents = arg.substr(12);
        else if (arg == "--verdict")
            options.verdict = true;
        else if (arg == "--rejudge")
            options.rejudge = options.verdict = true;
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
    // A folder given with --documents wins even when it does not exist; the failure then shows up
    // when the database is opened.
    const std::filesystem::path folder = options.documents ? *options.documents : DocumentsFolder::location();
    return folder / ServiceDao::kFileName;
}

int usageError(const char* command, const std::string& problem, const char* usage)
{
    std::fprintf(stderr, "norvalis-cli %s: %s\n%s", command, problem.c_str(), usage);
    return kExitUsage;
}

void printLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

// Runs `query` on a read-only connection, which prints each line as its row is read, then one
// error line (exit 2) when the database cannot be read; lines printed before a read failed
// part-way stay printed. The storage layer's own log lines are folded into the error line.
int list(const char* command, const std::filesystem::path& file, const std::function<void(ServiceDao&)>& query)
{
    // The sink is shared by the whole process, so the previous one is kept here and put back once
    // the connection is gone.
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    std::string error;
    {
        // The inner block closes the connection while the silent sink is still in place, so
        // anything logged during closing stays out of the output too.
        ServiceDao dao(file, ServiceDao::Access::ReadOnly);
        if (dao.isOpen())
            query(dao);
        // Read after the query as well as after a failed opening, so one test below covers both,
        // and copied out before the connection is destroyed.
        error = dao.lastError();
    }
    Log::setSink(previous);
    if (error.empty())
        return kExitOk;
    // Standard output is buffered and standard error is not; without the flush the error could
    // appear ahead of lines printed before it when both go to the same terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "norvalis-cli %s: cannot read %s: %s\n", command, file.c_str(), error.c_str());
    return kExitUsage;
}

// Help is answered before any complaint about the arguments, so "records --help --verdict" prints
// the usage and returns success.
int runRecords(const std::vector<std::string>& args)
{
    const Options options = parse(args);
    if (options.help) {
        std::fputs(kRecordsUsage, stdout);
        return kExitOk;
    }
    // The shared parser also accepts the two measurement options. Since --rejudge switches verdict
    // on as well, this one test catches both, and the message names --rejudge whenever it was
    // given.
    if (options.verdict)
        return usageError("records", options.rejudge ? "unknown option --rejudge" : "unknown option --verdict",
                          kRecordsUsage);
    // operands[0] is read only when problem is empty, and in that case the condition guarantees
    // that there is at least one operand.
    if (!options.problem.empty() || !options.operands.empty())
        return usageError("records", options.problem.empty() ? "unexpected argument " + options.operands[0] : options.problem,
                          kRecordsUsage);
    return list("records", databaseFile(options), [](ServiceDao& dao) {
        dao.forEachRecord([](const RecordData& record) { printLine(StoredJson::record(record)); });
    });
}

// Empty when the text is not a whole number that fits an int, which lets the caller tell a bad id
// from the id 0.
std::optional<int> parseId(const std::string& text)
{
    return NumberText::whole<int>(text);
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
    // Checked before the id is parsed, because operands[0] below needs an operand to be there.
    if (options.operands.size() != 1)
        return usageError("measurements", "needs exactly one RECORD_ID", kMeasurementsUsage);
    const std::optional<int> recordId = parseId(options.operands[0]);
    if (!recordId)
        return usageError("measurements", "RECORD_ID must be an integer, not " + options.operands[0], kMeasurementsUsage);
    // Built once, before the database is opened, so every line of a listing is judged by the same
    // judge. It stays empty without --rejudge, and the row callback uses that as its switch.
    std::optional<ReadingJudge> judge;
    if (options.rejudge)
        judge = VerdictDefaults::judge();
    // The id is copied, while judge and options are captured by reference; that holds because list
    // runs the query before it returns and does not keep it.
    return list("measurements", databaseFile(options), [id = *recordId, &judge, &options](ServiceDao& dao) {
        // The verdict and frame of each capture are read on the same connection as the list.
        dao.forEachMeasureOfId(id, [&dao, &judge, &options](const MeasureData& measure) {
            // The line is built in full before it is printed: the stored members first, then
            // "verdict", then "rejudged". Changing the order of the insertions changes the order
            // of the members in the output.
            std::string line = StoredJson::measure(measure);
            if (options.verdict)
                VerdictJson::insertMember(line, "verdict", VerdictJson::stored(dao.findCaptureVerdict(measure.dataId())));
            // A capture without a usable frame still gets the member, with the value null, so
            // lines of one --rejudge listing have the same added members.
            if (judge) {
                const std::optional<CapturedReading> reading = CapturedReading::of(dao, measure.dataId());
                VerdictJson::insertMember(line, "rejudged",
                                          reading ? VerdictJson::object(judge->judge(reading->record)) : "null");
            }
            printLine(line);
        });
    });
}

// The initialiser's call is what makes the command known; the constant itself is never read, hence
// the attribute.
[[maybe_unused]] const bool registeredRecords = CliCommand::add({"records", "list the saved records (JSON Lines)", &runRecords});
[[maybe_unused]] const bool registeredMeasurements =
    CliCommand::add({"measurements", "list a record's measurements (JSON Lines)", &runMeasurements});

} // namespace

} // namespace norvalis::cli
