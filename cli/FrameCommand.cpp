/*
 * Runs a frame command's body between parsing its options and checking its output, so a body sees
 * only options that parsed. Wrong options and --help return before the body is called.
 */
#include "cli/FrameCommand.h"

#include "cli/CliCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace norvalis::cli {

int FrameCommand::run(const std::string& command, const char* help, const std::vector<std::string>& args,
                      const Body& body)
{
    InputOptions options;
    std::string problem;
    if (!InputOptions::parse(args, options, &problem)) {
        std::fprintf(stderr, "norvalis-cli %s: %s (norvalis-cli %s --help)\n", command.c_str(), problem.c_str(),
                     command.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(help, stdout);
        return kExitOk;
    }
    const int status = body(options);
    // Buffered output may fail only at the flush, and an earlier failure shows in ferror; either
    // overrides the body's status, so a full disk does not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "norvalis-cli %s: cannot write standard output: %s\n", command.c_str(),
                     std::strerror(errno));
        return kExitFailure;
    }
    return status;
}

int FrameCommand::inputError(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "norvalis-cli %s: %s\n", command.c_str(), message.c_str());
    return kExitUsage;
}

} // namespace norvalis::cli
