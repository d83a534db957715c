#include "cli/CliCommand.h"
#include "sim/AccessoryBackends.h"

int main(int argc, char** argv)
{
    norvalis::AccessoryBackends::registerSchemes();
    return norvalis::cli::CliCommand::dispatch(std::vector<std::string>(argv + 1, argv + argc));
}
