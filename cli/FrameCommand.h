#pragma once

#include "cli/InputOptions.h"

#include <functional>
#include <string>
#include <vector>

namespace norvalis::cli {

// What the commands that read frames share: option parsing, --help, usage errors, and the
// final check that standard output was really written.
class FrameCommand {
public:
    using Body = std::function<int(const InputOptions& options)>;

    static int run(const std::string& command, const char* help, const std::vector<std::string>& args,
                   const Body& body);
    // "norvalis-cli COMMAND: message" on standard error; returns the usage exit code.
    static int inputError(const std::string& command, const std::string& message);
};

} // namespace norvalis::cli
