// norvalis-cli team: the team database. init creates its schema, push sends what it does not
// have yet, status tells the connection, the last push and what is waiting, records lists the
// team's records, report and export make a record's report and export files from the server's
// copy.
#include "cli/CliCommand.h"
#include "cli/Json.h"
#include "cli/RecordCommands.h"
#include "cli/StoredJson.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "storage/ServiceDao.h"
#include "team/LocalCopy.h"
#include "team/LocalRecords.h"
#include "team/TeamBacklog.h"
#include "team/TeamConnection.h"
#include "team/TeamPush.h"
#include "team/TeamSchema.h"
#include "team/TeamServerRecords.h"
#include "team/TeamUri.h"

#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kUsage =
    "usage: norvalis-cli team COMMAND [--uri URI] [--documents DIR]\n"
    "The team database: a PostgreSQL server, the setting teamDatabase (a libpq connection URI,\n"
    "postgresql://USER@HOST:PORT/DB) unless --uri gives one. The password comes from ~/.pgpass,\n"
    "PGPASSFILE or PGPASSWORD, never from the URI. A host other than loopback or a Unix socket is\n"
    "reached only over TLS with its certificate checked (sslmode=verify-full unless verify-ca).\n"
    "commands:\n"
    "  init                       create the schema (or migrate an older one) in one transaction\n"
    "  push                       send what the server does not have yet; a JSON line per record\n"
    "                             sent: {\"globalId\",\"recordId\",\"action\"}, action inserted, changed,\n"
    "                             unchanged or withdrawn (a record deleted here)\n"
    "  status                     one JSON line: the server, the connection, the last push and the\n"
    "                             number of records waiting\n"
    "  records [--search TEXT]    the team's records, newest first (JSON Lines); TEXT is looked for\n"
    "                             in project, company, address and operator\n"
    "  report UUID                the report text of the server's copy of a record\n"
    "  export UUID FORMAT [--output FILE]\n"
    "                             an export file of the server's copy, as norvalis-cli export writes\n"
    "Exit 0 done, 1 the server could not be reached or refused something, 2 bad arguments, no\n"
    "teamDatabase, a refused URI or an unreadable local database.\n";

// The command line as parse leaves it. An empty optional means the flag was not given, which is
// different from a flag given with an empty value.
struct Options {
    std::string command;
    std::optional<std::string> uri;
    std::optional<std::filesystem::path> documents;
    std::optional<std::string> search;
    std::vector<std::string> rest; // what report and export pass on
    bool help = false;
    // Empty when each flag that takes a value got one; with several such faults the last one found
    // is kept.
    std::string problem;
};

// Sorts the arguments without judging them: the first one that does not start with a dash becomes
// the command, and what is not recognised goes to rest in its order. runTeam and the run functions
// decide later whether rest is allowed.
Options parse(const std::vector<std::string>& args)
{
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A value is taken whatever it looks like, so in "--uri --search" the second word becomes
        // the URI. A flag at the very end has no value and sets problem.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--uri" && hasValue)
            options.uri = args[++i];
        else if (arg == "--documents" && hasValue)
            options.documents = args[++i];
        else if (arg == "--search" && hasValue)
            options.search = args[++i];
        else if (arg == "--uri" || arg == "--documents" || arg == "--search")
            options.problem = arg + " needs a value";
        else if (options.command.empty() && arg.rfind("-", 0) != 0)
            options.command = arg;
        else
            options.rest.push_back(arg);
    }
    return options;
}

// For faults in the arguments themselves: the usage text follows the message. Faults met while a
// command runs go through fail, which leaves it out.
int usageError(const std::string& problem)
{
    std::fprintf(stderr, "norvalis-cli team: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

// Writes one error line and hands code back, so a caller can report and return in one statement.
// Standard output is flushed first to keep the lines already printed ahead of the error when both
// streams go to the same place.
int fail(const Options& options, const std::string& problem, int code)
{
    std::fflush(stdout);
    std::fprintf(stderr, "norvalis-cli team %s: %s\n", options.command.c_str(), problem.c_str());
    return code;
}

// Flushes after each line, so a program reading through a pipe sees a record when it is printed
// and not when the buffer fills.
void printLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The URI of --uri or of the setting, checked; nothing (after one error line) when there is
// none or it is refused.
std::optional<TeamUri> teamUri(const Options& options, int& code)
{
    // --uri wins even when it is empty: the setting is not consulted then, and the empty text is
    // reported below as no team database.
    const std::optional<std::string> text =
        options.uri ? options.uri : UserDefaults::standardUserDefaults().stringForKey(TeamUri::kSettingKey);
    // Set before the checks, since runTeam returns it when no URI comes back. On success it is
    // left at this value and not used.
    code = kExitUsage;
    if (!text || text->empty()) {
        fail(options, "no team database: set one with norvalis-cli settings teamDatabase postgresql://USER@HOST:PORT/DB",
             code);
        return std::nullopt;
    }
    TeamUri uri = TeamUri::parse(*text);
    if (!uri.usable()) {
        fail(options, uri.problem(), code);
        return std::nullopt;
    }
    return uri;
}

// Opens the connection, or prints the problem and returns null. code is written only on failure,
// so callers start it at kExitOk and read it when they get null.
std::unique_ptr<TeamConnection> connect(const Options& options, const TeamUri& uri, int& code)
{
    std::string problem;
    std::unique_ptr<TeamConnection> connection = TeamConnection::open(uri, &problem);
    if (!connection)
        code = fail(options, problem, kExitFailure);
    return connection;
}

// The same, once the server's schema is found of this version.
std::unique_ptr<TeamConnection> connectReady(const Options& options, const TeamUri& uri, int& code)
{
    std::unique_ptr<TeamConnection> connection = connect(options, uri, code);
    std::string problem;
    if (connection && !TeamSchema::ready(*connection, &problem)) {
        code = fail(options, problem, kExitFailure);
        // Dropping the connection makes null the one sign of failure, whether the server could not
        // be reached or its schema was not ready.
        connection.reset();
    }
    return connection;
}

// The path only: whether the file exists is for the caller to check, and runPush and runStatus
// treat a missing one differently.
std::filesystem::path localDatabase(const Options& options)
{
    return (options.documents ? *options.documents : DocumentsFolder::location()) / ServiceDao::kFileName;
}

// Uses connect and not connectReady, because a server that is still to get its schema would fail
// the readiness check. The version that init reports through from is printed as previousVersion.
int runInit(const Options& options, const TeamUri& uri)
{
    int code = kExitOk;
    std::unique_ptr<TeamConnection> connection = connect(options, uri, code);
    if (!connection)
        return code;
    int from = 0;
    std::string problem;
    if (!TeamSchema::init(*connection, from, &problem))
        return fail(options, problem, kExitFailure);
    printLine("{\"server\":" + Json::string(uri.server()) + ",\"schemaVersion\":" +
              std::to_string(TeamSchema::kVersion) + ",\"previousVersion\":" + std::to_string(from) + "}");
    return kExitOk;
}

// Pushes the local database and prints a line for each item as TeamPush reports it. The exit code
// is 0 only when there was neither a refused record nor a general problem.
int runPush(const Options& options, const TeamUri& uri)
{
    const std::filesystem::path file = localDatabase(options);
    if (!std::filesystem::exists(file))
        return fail(options, "no local database at " + file.string(), kExitUsage);
    // The storage layer's log lines are left out: the command prints its own.
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    TeamPush::Result result;
    {
        // The inner scope closes the database while the silent sink is still in place, so what is
        // logged during closing is left out too.
        ServiceDao dao(file);
        result = TeamPush::run(dao, uri, [](const TeamPush::Item& item) {
            printLine("{\"globalId\":" + Json::string(item.globalId) + ",\"recordId\":" + std::to_string(item.recordId) +
                      ",\"action\":\"" + TeamPush::Item::name(item.action) + "\"}");
        });
    }
    Log::setSink(previous);
    // Refusals are listed before the general problem is looked at, so both are told when a push
    // has both. The codes returned here are dropped; the lines below choose the exit code.
    for (const TeamPush::Refusal& refusal : result.refused)
        fail(options, "the server refused record " + refusal.globalId + ": " + refusal.reason, kExitFailure);
    // The rfind test asks whether the message starts with these words, and that alone separates
    // exit 2 from exit 1. Rewording the message in TeamPush without changing this line would
    // change the exit code.
    if (!result.problem.empty())
        return fail(options, result.problem, result.problem.rfind("cannot read the local", 0) == 0 ? kExitUsage : kExitFailure);
    return result.refused.empty() ? kExitOk : kExitFailure;
}

std::string jsonOrNull(const std::string& text)
{
    return text.empty() ? "null" : Json::string(text);
}

// Reports the local backlog even when the server cannot be reached: the connection problem becomes
// a member of the JSON line and the exit code becomes 1. A missing local database is no error
// here; the backlog is then worked out from empty lists.
int runStatus(const Options& options, const TeamUri& uri)
{
    LocalRecords local;
    std::string problem;
    std::vector<TeamPushed> sent;
    const std::filesystem::path file = localDatabase(options);
    if (std::filesystem::exists(file)) {
        const Log::Sink previous = Log::setSink([](std::string_view) {});
        // Read-only, since asking for the status should leave the local database as it is.
        ServiceDao dao(file, ServiceDao::Access::ReadOnly);
        // When the database did not open, LocalRecords::read is skipped and problem stays empty,
        // which is why the message below falls back to lastError.
        const bool read = dao.isOpen() && LocalRecords::read(dao, false, local, &problem);
        sent = dao.findTeamPushed(uri.server());
        Log::setSink(previous);
        if (!read)
            return fail(options, "cannot read " + file.string() + ": " + (problem.empty() ? dao.lastError() : problem),
                        kExitUsage);
    }
    const TeamBacklog backlog = TeamBacklog::of(local, sent);
    std::string connection = "ok";
    std::unique_ptr<TeamConnection> server = TeamConnection::open(uri, &problem);
    if (!server || !TeamSchema::ready(*server, &problem))
        connection = problem;
    printLine("{\"server\":" + Json::string(uri.server()) + ",\"connection\":" + Json::string(connection) +
              ",\"lastPush\":" + jsonOrNull(backlog.lastPush) + ",\"waiting\":" + std::to_string(backlog.waiting()) +
              ",\"withdrawalsWaiting\":" + std::to_string(backlog.withdrawals.size()) + "}");
    return connection == "ok" ? kExitOk : kExitFailure;
}

// One record as a single flat object: the columns of the stored row first, then what the server
// adds. withdrawn is null when its text is empty.
std::string listedJson(const TeamServerRecords::Listed& listed)
{
    std::string line = StoredJson::record(listed.record);
    // StoredJson::record ends its object with a brace, so removing one character reopens it for
    // more members. The last member below closes it again.
    line.pop_back(); // its closing brace
    line += ",\"globalId\":" + Json::string(listed.globalId) + ",\"device\":" +
            Json::string(StoredJson::validUtf8(listed.device)) + ",\"pushedBy\":" + Json::string(listed.pushedBy) +
            ",\"pushed\":" + Json::string(listed.pushed) + ",\"changed\":" + Json::string(listed.changed) +
            ",\"withdrawn\":" + jsonOrNull(listed.withdrawn) + "}";
    return line;
}

int runRecords(const Options& options, const TeamUri& uri)
{
    // Checked here because runTeam refuses leftover arguments only for init, push and status.
    if (!options.rest.empty())
        return usageError("unexpected argument " + options.rest.front());
    int code = kExitOk;
    std::unique_ptr<TeamConnection> connection = connectReady(options, uri, code);
    if (!connection)
        return code;
    // Records are printed from the callback as they come, so a listing that fails part way may
    // already have printed some lines before the error. Without --search the text passed is empty.
    if (!TeamServerRecords::list(*connection, options.search.value_or(""),
                                 [](const TeamServerRecords::Listed& listed) { printLine(listedJson(listed)); }))
        return fail(options, connection->lastError(), kExitFailure);
    return kExitOk;
}

// A private folder that goes with its contents when the command ends.
class ScratchFolder {
public:
    // mkdtemp replaces the six X characters in place and creates the folder with access for its
    // owner only. If it fails, path_ stays empty, and runServerCopy tests for that before it
    // writes anything.
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-team-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    // The overload with an error code is used because the other one can throw, and an exception
    // leaving a destructor would end the program.
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// report and export of the server's copy: the record is written to a database of its own and
// the local command runs on that, so both give exactly what they give for a local record.
int runServerCopy(const Options& options, const TeamUri& uri)
{
    // The UUID must be the first leftover argument. Text that does not parse gives a null UUID, so
    // it is refused together with the all-zero one before a connection is opened.
    if (options.rest.empty() || QUuid::fromString(QString::fromStdString(options.rest.front())).isNull())
        return usageError(options.command + " needs the UUID of a record (norvalis-cli team records lists them)");
    // Parsing and printing again gives one spelling, lower case without braces, so {AB12...} and
    // ab12... ask for the same record.
    const std::string globalId = QUuid::fromString(QString::fromStdString(options.rest.front()))
                                     .toString(QUuid::WithoutBraces)
                                     .toStdString();
    int code = kExitOk;
    std::unique_ptr<TeamConnection> connection = connectReady(options, uri, code);
    if (!connection)
        return code;
    // Nothing returned has two meanings: with an empty lastError the record does not exist, which
    // is exit 2, otherwise the request failed, which is exit 1.
    const std::optional<LocalRecord> record = TeamServerRecords::fetch(*connection, globalId);
    if (!record)
        return connection->lastError().empty() ? fail(options, "the team database has no record " + globalId, kExitUsage)
                                             : fail(options, connection->lastError(), kExitFailure);
    std::string problem;
    // Has to live until the return at the end: the local command reads the copy, and the folder is
    // removed only after that command has returned.
    const ScratchFolder scratch;
    const std::filesystem::path copy = scratch.path() / ServiceDao::kFileName;
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    const bool written = !scratch.path().empty() && LocalCopy::write(*record, copy, &problem);
    Log::setSink(previous);
    if (!written)
        return fail(options, "cannot make a local copy of the record: " + problem, kExitFailure);
    // The UUID is replaced by the number the record has in the copy, and what followed it is
    // passed on. With record number 7, "UUID FORMAT --output FILE" becomes "7 FORMAT --output
    // FILE".
    std::vector<std::string> args{std::to_string(record->record.recordId())};
    args.insert(args.end(), options.rest.begin() + 1, options.rest.end());
    // parse took --documents out of the arguments, so it is put back for the local command. The
    // database it reads is still the copy.
    if (options.documents) {
        args.push_back("--documents");
        args.push_back(options.documents->string());
    }
    return options.command == "report" ? RecordCommands::report(args, copy) : RecordCommands::exportFile(args, copy);
}

// Checks the arguments completely before it looks for the URI, so a mistyped command is reported
// as such even when no team database is set.
int runTeam(const std::vector<std::string>& args)
{
    const Options options = parse(args);
    // A bare "team" prints the usage as an error with exit 2. With other arguments but no command,
    // the shorter "needs a COMMAND" message below is given instead.
    if (options.help || (options.command.empty() && args.empty())) {
        std::fputs(kUsage, options.help ? stdout : stderr);
        return options.help ? kExitOk : kExitUsage;
    }
    if (!options.problem.empty())
        return usageError(options.problem);
    using Run = int (*)(const Options&, const TeamUri&);
    // The run functions share one signature, so the checks that follow are written once and the
    // chosen function is called at the end.
    Run run = nullptr;
    if (options.command == "init")
        run = &runInit;
    else if (options.command == "push")
        run = &runPush;
    else if (options.command == "status")
        run = &runStatus;
    else if (options.command == "records")
        run = &runRecords;
    else if (options.command == "report" || options.command == "export")
        run = &runServerCopy;
    else
        return usageError(options.command.empty() ? "needs a COMMAND" : "unknown command " + options.command);
    if (options.command != "records" && options.search)
        return usageError("--search belongs to team records");
    if ((options.command == "init" || options.command == "push" || options.command == "status") && !options.rest.empty())
        return usageError("unexpected argument " + options.rest.front());
    int code = kExitOk;
    const std::optional<TeamUri> uri = teamUri(options, code);
    return uri ? run(options, *uri) : code;
}

// The initializer does the work: it registers the command at start-up, and nothing has to read the
// variable.
[[maybe_unused]] const bool registered =
    CliCommand::addDocument("team", &runTeam);

} // namespace

} // namespace norvalis::cli
