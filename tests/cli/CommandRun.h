#pragma once

#include <string>

namespace norvalis::test {

// Runs a shell command with the given standard input and collects what it wrote.
class CommandRun {
public:
    int exitCode = -1;
    std::string out;
    std::string err;

    static CommandRun run(const std::string& command, const std::string& input = "");
    // The text quoted for the shell.
    static std::string quote(const std::string& text);
};

} // namespace norvalis::test
