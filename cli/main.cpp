#include "cli/CliCommand.h"

int main(int argc, char** argv)
{
    return norvalis::cli::CliCommand::dispatch(std::vector<std::string>(argv + 1, argv + argc));
}
