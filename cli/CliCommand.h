#pragma once

#include <string>
#include <vector>

namespace norvalis::cli {

// A subcommand of norvalis-cli. Each command's source file registers itself:
//   static const bool registered = CliCommand::add({"decode", "decode a byte stream", &runDecode});
struct CliCommand {
    using Run = int (*)(const std::vector<std::string>& args); // args after the command name
    std::string name;
    std::string summary;
    Run run = nullptr;

    static bool add(CliCommand command);
    // A command of the documents program (see DocumentCommands.h), its summary taken from there.
    static bool addDocument(const std::string& name, Run run);
    static const std::vector<CliCommand>& all();
    // Runs the command named by args[0] with the rest; with none or "--help", the usage.
    static int dispatch(const std::vector<std::string>& args);
};

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // a system failure, such as unwritable output
inline constexpr int kExitUsage = 2;

} // namespace norvalis::cli
