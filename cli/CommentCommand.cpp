// norvalis-cli comment: writes the comment of one stored measurement, as the session table and
// the measurement detail do. The database must exist; the command never creates one.
#include "cli/CliCommand.h"
#include "frame/NumberText.h"
#include "live/model/MeasurementCapture.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "storage/ServiceDao.h"

#include <limits>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kUsage =
    "usage: norvalis-cli comment DATA_ID TEXT [--documents DIR]\n"
    "Stores TEXT as the comment of the measurement DATA_ID (its dataId in measurements).\n"
    "An empty TEXT gives it back the blank of a capture never commented.\n";

int usageError(const std::string& problem)
{
    std::fprintf(stderr, "norvalis-cli comment: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

// Gives nothing for text that is not a number from 1 up to the largest 64-bit value, so 0 and -5
// are both refused.
std::optional<std::int64_t> parseId(const std::string& text)
{
    return NumberText::within<std::int64_t>(text, 1, std::numeric_limits<std::int64_t>::max());
}

int runComment(const std::vector<std::string>& args)
{
    std::optional<std::filesystem::path> documents;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Checked for every argument before a "--", so even a TEXT of exactly "-h" prints the
        // help; "comment 7 -- -h" gets it through as text.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (arg == "--documents") {
            if (i + 1 == args.size())
                return usageError("--documents needs a folder");
            documents = args[++i];
        } else if (arg.rfind("--documents=", 0) == 0) {
            // 12 is the length of "--documents=", so "--documents=/a" leaves "/a".
            documents = arg.substr(12);
        } else if (arg == "--") {
            // Everything after "--" is an operand, whatever it looks like.
            operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            // Once DATA_ID is there, the next argument is the TEXT and may begin with dashes:
            // "comment 7 --x" stores "--x", while "comment --x" is an unknown option.
            break;
        } else if (arg.rfind("--", 0) == 0 && operands.size() != 1) {
            return usageError("unknown option " + arg);
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2)
        return usageError("needs a DATA_ID and a TEXT");
    const std::optional<std::int64_t> dataId = parseId(operands[0]);
    if (!dataId)
        return usageError("DATA_ID must be a positive integer, not " + operands[0]);

    const std::filesystem::path file = (documents ? *documents : DocumentsFolder::location()) / ServiceDao::kFileName;
    // With the error code, a path that cannot be examined counts as no database instead of
    // throwing.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing)) {
        std::fprintf(stderr, "norvalis-cli comment: no database at %s\n", file.c_str());
        return kExitUsage;
    }
    // The log stays silent while the database is in use, so the command prints only its own
    // message.
    const Log::Sink previous = Log::setSink([](std::string_view) {});
    std::string error;
    {
        // The inner scope closes the database before the previous sink returns, which keeps
        // anything logged on closing silent too. The error text is copied out because the object
        // is gone by the time it is printed.
        ServiceDao dao(file);
        // A failure without an error text is reported as a database that could not be opened.
        if (!dao.updateComments(*dataId, MeasurementCapture::storedComment(operands[1])))
            error = dao.lastError().empty() ? "cannot open the database" : dao.lastError();
    }
    Log::setSink(previous);
    if (!error.empty()) {
        std::fprintf(stderr, "norvalis-cli comment: cannot write %s: %s\n", file.c_str(), error.c_str());
        return kExitUsage;
    }
    return kExitOk;
}

[[maybe_unused]] const bool registered =
    CliCommand::add({"comment", "write the comment of a stored measurement", &runComment});

} // namespace

} // namespace norvalis::cli
