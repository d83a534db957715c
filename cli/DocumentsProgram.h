#pragma once

#include <string>
#include <vector>

namespace norvalis::cli {

// Runs a command of norvalis-cli-documents in place of this process. The program is found from
// this one's executable, /proc/self/exe: BIN/../libexec/norvalis/, in the build tree as installed.
// The documents commands are handed over as a whole; so is a command given a bluez link (the
// scheme registered here hands the command line over when the link is made), as BlueZ is
// reached through Qt DBus, which norvalis-cli does not load.
class DocumentsProgram {
public:
    static std::string path();
    // Returns only when the program cannot be started (kExitFailure, with a log line).
    static int exec(const std::string& command, const std::vector<std::string>& args);
    // This process's own command line, run by the documents program; returns as exec does.
    static int handOver();

private:
    static int execWords(std::vector<std::string> words);
};

} // namespace norvalis::cli
