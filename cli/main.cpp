#include "cli/CliCommand.h"
#include "sim/AccessoryBackends.h"

int main(int argc, char** argv)
{
<<<<<<< HEAD
    using namespace norvalis::cli;
    norvalis::AccessoryBackends::registerSchemes();
    if (argc < 2) {
        printUsage(stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return kExitOk;
    }
    for (const CliCommand& command : CliCommand::all())
        if (command.name == name)
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
    std::fprintf(stderr, "norvalis-cli: unknown command '%s' (norvalis-cli --help lists them)\n", name.c_str());
    return kExitUsage;
=======
    return norvalis::cli::CliCommand::dispatch(std::vector<std::string>(argv + 1, argv + argc));
>>>>>>> main
}
