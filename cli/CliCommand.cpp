/*
 * Keeps the list of subcommands and runs the one named on the command line. Command files add
 * their entries during static initialization, before main() calls dispatch(), which searches the
 * list by name and passes on the remaining arguments. The usage text is made from the same list.
 */
#include "cli/CliCommand.h"
#include "cli/DocumentCommands.h"

#include <algorithm>
#include <cstdio>

namespace norvalis::cli {

namespace {
std::vector<CliCommand>& registry()
{
    // A local static exists from the first call on, so registrations from other source files work
    // whatever order their initializers run in.
    static std::vector<CliCommand> commands;
    return commands;
}

void printUsage(std::FILE* out)
{
    std::fprintf(out, "Usage: norvalis-cli COMMAND [OPTIONS]\n"
                      "   or: norvalis-cli --help | --version\n\ncommands:\n");
    // Sorts a copy, since registration order depends on how the program was linked.
    std::vector<CliCommand> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const CliCommand& command : sorted)
        std::fprintf(out, "  %-14s %s\n", command.name.c_str(), command.summary.c_str());
    std::fprintf(out, "\nnorvalis-cli COMMAND --help describes a command.\n\noptions:\n"
                      "  --help         this text\n"
                      "  --version      the version and the commit it was built from\n");
}
} // namespace

bool CliCommand::add(CliCommand command)
{
    registry().push_back(std::move(command));
    return true;
}

bool CliCommand::addDocument(const std::string& name, Run run)
{
    for (const DocumentCommand& command : kDocumentCommands)
        if (command.name == name)
            return add({name, std::string(command.summary), run});
    // A name absent from kDocumentCommands is not registered at all.
    return false;
}

const std::vector<CliCommand>& CliCommand::all()
{
    return registry();
}

int CliCommand::dispatch(const std::vector<std::string>& args)
{
    if (args.empty()) {
        printUsage(stderr);
        return kExitUsage;
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return kExitOk;
    }
    // The first entry with the name wins, so a duplicate registered later is never reached.
    for (const CliCommand& command : all())
        if (command.name == name)
            return command.run(std::vector<std::string>(args.begin() + 1, args.end()));
    std::fprintf(stderr, "norvalis-cli: unknown command '%s' (norvalis-cli --help lists them)\n", name.c_str());
    return kExitUsage;
}

} // namespace norvalis::cli
