/*
 * Turns command arguments into a ReportInput and loads the report it points to. parse does not
 * throw out bad arguments but records them in problem, so a caller must look at help and problem
 * before it uses recordId or calls load. The database path is settled only when asked for: an
 * explicit file first, then the given folder, then the documents folder. load opens that path
 * read-only, reads the report and reduces every failure to one message, with the log silenced
 * meanwhile.
 */
#include "cli/ReportInput.h"

#include "frame/NumberText.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "storage/ServiceDao.h"

#include <algorithm>

namespace norvalis::cli {

namespace {

// Used twice by parse: to tell a negative number from an option, and to convert the operand.
std::optional<std::int64_t> parseId(const std::string& text)
{
    return NumberText::whole<std::int64_t>(text);
}

// "--name VALUE" or "--name=VALUE"; advances `i` past a separate value.
std::optional<std::string> valueOf(const std::string& name, const std::vector<std::string>& args, size_t& i,
                                   std::string& problem)
{
    // For "--documents=/tmp/a" the name has 11 characters, so the value starts at position 12 and
    // is "/tmp/a"; "--documents=" gives an empty value, not an error.
    const std::string& arg = args[i];
    if (arg.rfind(name + "=", 0) == 0)
        return arg.substr(name.size() + 1);
    if (arg != name)
        return std::nullopt;
    // Returns an empty text, not nullopt, so that the caller's chain of tests stops at this option
    // and does not go on to call it unknown.
    if (i + 1 >= args.size()) {
        problem = name + " needs a value";
        return std::string();
    }
    return args[++i];
}

} // namespace

ReportInput ReportInput::parse(const std::vector<std::string>& args, const std::vector<std::string>& knownFlags,
                               bool takesOutput)
{
    ReportInput input;
    std::vector<std::string> operands;
    // Stops at the first problem, so a --help that comes after a bad argument is not seen.
    for (size_t i = 0; i < args.size() && input.problem.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            input.help = true;
        else if (auto documents = valueOf("--documents", args, i, input.problem))
            input.documents = *documents;
        else if (auto output = takesOutput ? valueOf("--output", args, i, input.problem) : std::nullopt)
            input.output = *output;
        else if (std::find(knownFlags.begin(), knownFlags.end(), arg) != knownFlags.end())
            input.flags.push_back(arg);
        else if (arg.size() > 1 && arg[0] == '-' && !parseId(arg))
            input.problem = "unknown option " + arg;
        else
            operands.push_back(arg);
    }
    // Help and problems return before the operands are counted, so "--help" alone does not
    // complain about the absent RECORD_ID.
    if (input.help || !input.problem.empty())
        return input;
    if (operands.size() != 1) {
        input.problem = "needs exactly one RECORD_ID";
        return input;
    }
    const std::optional<std::int64_t> id = parseId(operands[0]);
    if (!id)
        input.problem = "RECORD_ID must be an integer, not " + operands[0];
    // Stays 0 for a bad id; problem is set in that case and tells it from a real 0.
    input.recordId = id.value_or(0);
    return input;
}

std::filesystem::path ReportInput::folder() const
{
    return documents ? *documents : DocumentsFolder::path();
}

std::filesystem::path ReportInput::database() const
{
    // With an explicit file, folder() is not called at all, so the documents folder is not looked
    // up.
    return file ? *file : folder() / ServiceDao::kFileName;
}

std::optional<RecordReport> ReportInput::load(std::string* error) const
{
    // The storage layer's log lines are left out: the command prints one error line itself.
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    std::optional<RecordReport> report;
    std::string cause;
    {
        // The block ends the connection before the sink is put back, which keeps log lines from
        // closing silent as well.
        ServiceDao dao(database(), ServiceDao::Access::ReadOnly);
        if (dao.isOpen())
            report = RecordReport::load(dao, recordId);
        cause = dao.lastError();
        // An opening that failed without a message still needs a cause, or the test below would
        // take it for success.
        if (!dao.isOpen() && cause.empty())
            cause = "cannot open the database";
    }
    Log::setSink(previous);
    // Any error discards the report, even if one was built before the error was noticed: the
    // caller gets a report from an untroubled read or none.
    if (cause.empty())
        return report;
    if (error)
        *error = cause;
    return std::nullopt;
}

} // namespace norvalis::cli
