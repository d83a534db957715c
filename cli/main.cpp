#include "cli/CliCommand.h"
#include "platform/Version.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {
std::vector<CliCommand>& registry()
{
    static std::vector<CliCommand> commands;
    return commands;
}

void printUsage(std::FILE* out)
{
    std::fprintf(out, "Usage: norvalis-cli COMMAND [OPTIONS]\n"
                      "   or: norvalis-cli --help | --version\n\ncommands:\n");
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

const std::vector<CliCommand>& CliCommand::all()
{
    return registry();
}

} // namespace norvalis::cli

int main(int argc, char** argv)
{
    using namespace norvalis::cli;
    if (argc < 2) {
        printUsage(stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return kExitOk;
    }
    if (name == "--version") {
        std::fputs(norvalis::Version::text("norvalis-cli").c_str(), stdout);
        return kExitOk;
    }
    for (const CliCommand& command : CliCommand::all())
        if (command.name == name)
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
    std::fprintf(stderr, "norvalis-cli: unknown command '%s' (norvalis-cli --help lists them)\n", name.c_str());
    return kExitUsage;
}
