/*
 * Answers --version itself and hands other arguments, without the program name, to
 * CliCommand::dispatch(), whose result is the exit code.
 */
#include "cli/CliCommand.h"
#include "platform/Version.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--version") {
        std::fputs(norvalis::Version::text("norvalis-cli").c_str(), stdout);
        return norvalis::cli::kExitOk;
    }
    return norvalis::cli::CliCommand::dispatch(std::vector<std::string>(argv + 1, argv + argc));
}
